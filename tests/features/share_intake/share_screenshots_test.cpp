// Renders the share screen to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_share_intake_tests --gtest_also_run_disabled_tests --gtest_filter='*ShareScreenshots*'
#include "../shell/screenshot_look.h"
#include "share_intake_fixture.h"

#include "data/domain/settings_actions.h"
#include "features/attachments/prepare_video.h"
#include "features/share_intake/share_choice_row.h"
#include "features/share_intake/share_screen.h"

#include <QTest>

namespace tavrik::ui {
namespace {

// The language and the palette are changed for the pictures and would outlast the test, so the
// destructor puts both back to an unset locale and light English.
class ShareScreenshotsTest : public test::ShareIntakeFixture {
protected:
    void SetUp() override
    {
        // The settings are read from the database before a test changes the look, so that nothing
        // loaded later replaces what was chosen for a picture.
        test::await(domain::loadSettings(appServices->settings, appServices->databaseProvider.read()));
    }
    ~ShareScreenshotsTest() override
    {
        appServices->settings.setLocale(QString());
        look.apply(QStringLiteral("en"), false);
    }

    test::ScreenshotLook look{*appServices};
};

TEST_F(ShareScreenshotsTest, DISABLED_ShareScreen)
{
    // An Arabic name with a colour of its own shows how a right-to-left row sits among
    // left-to-right ones, and the other way round in the Arabic pass.
    db::TaskList arabic = test::await(repository().createList(QStringLiteral("مشتريات البيت")));
    arabic.color = QStringLiteral("#E53935");
    test::await(repository().updateList(arabic));
    const SharePayload shared{
        .text = QStringLiteral("Pick up the keys from the front desk before noon, then call Sam about the "
                               "budget review.\nSecond line of the shared text.\nاتصل بسامي بشأن الميزانية"),
        .files = {{png(QStringLiteral("photo_of_the_whiteboard_after_the_long_planning_meeting.png")),
                   QStringLiteral("image")},
                  {file(QStringLiteral("memo.m4a")), QStringLiteral("audio")},
                  {file(QStringLiteral("report.pdf")), QStringLiteral("file")}},
    };
    const SharePayload tooLarge{
        .files = {{file(QStringLiteral("trip.mp4"), "x", maxVideoUploadBytes + 1), QStringLiteral("video")}}};
    // Two languages by two palettes, with two pictures each, make eight pictures.
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        for (const bool dark : {false, true}) {
            look.apply(language, dark);
            {
                // The inner block destroys this screen before the next is built. Its audio
                // callback is left empty because no row is clicked here.
                ShareScreen screen(*appServices, shared, {});
                screen.resize(520, 720);
                screen.show();
                // Five rows are the main list, Errands, the Arabic list, the new list row and the
                // note row. A picture taken earlier would lack some of them.
                test::waitUntil([&] { return screen.choices().size() == 5; });
                look.save(&screen, QStringLiteral("share"), 400);
            }
            ShareScreen refused(*appServices, tooLarge, {});
            refused.resize(520, 560);
            refused.show();
            test::waitUntil([&] { return refused.choices().size() == 5; });
            // The first row is the main list; choosing it makes the screen check the video and
            // show the error.
            QTest::mouseClick(refused.choices().front(), Qt::LeftButton);
            test::waitUntil([&] { return refused.errorLabel()->isVisibleTo(&refused); });
            look.save(&refused, QStringLiteral("share_error"), 400);
        }
    }
}

} // namespace
} // namespace tavrik::ui
