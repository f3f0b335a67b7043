// Renders the update banner to /tmp/shots for a look by eye; not part of the test run:
//   tests/tavrik_ui_tests --gtest_also_run_disabled_tests --gtest_filter='*UpdateBannerScreenshots*'
#include "../features/shell/screenshot_look.h"
#include "../features/shell/shell_fixture.h"

#include "features/updates/update_banner.h"

#include <gtest/gtest.h>

#include <QPromise>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace tavrik::ui {
namespace {

class UpdateBannerScreenshotsTest : public ::testing::Test, public test::ShellFixture {};

// Two languages, two themes and two widths give 8 banners, and each is saved as an offer, a
// download and a failure: 24 pictures. The test drives the banner through these states in order
// and asserts nothing about the look.
TEST_F(UpdateBannerScreenshotsTest, DISABLED_OfferDownloadAndFailure)
{
    test::ScreenshotLook look(*appServices);
    // The language, and with it the direction of the whole application, follows the settings from now on.
    appServices->localizationProvider.read();
    const update::AppUpdate found{QStringLiteral("2.4.0"), 240,
                                  QStringLiteral("Sticky notes remember where they were. The floating bubble "
                                                 "adds a task for today. Faster sync over slow networks."),
                                  QStringLiteral("https://example.com/tavrik-2.4.0.zip"),
                                  QStringLiteral("ab")};
    for (const QString& language : {QStringLiteral("en"), QStringLiteral("ar")}) {
        for (const bool dark : {false, true}) {
            look.apply(language, dark);
            for (const int width : {560, 320}) {
                // A fresh host for each width owns the column and the banner, so no state is
                // carried from one picture set to the next.
                QWidget host;
                auto* column = new QVBoxLayout(&host);
                column->setContentsMargins(0, 0, 0, 0);
                // The install callback stores both ends of the download here: the function that
                // takes progress and the promise behind the future the banner receives. No real
                // download runs, so the test decides when progress moves and when it fails.
                update::ProgressCallback report;
                std::unique_ptr<QPromise<void>> installation;
                auto* banner = new UpdateBanner(
                    QtFuture::makeReadyFuture(std::optional<update::AppUpdate>(found)),
                    [&](const update::AppUpdate&, update::ProgressCallback progress) {
                        report = std::move(progress);
                        installation = std::make_unique<QPromise<void>>();
                        installation->start();
                        return installation->future();
                    },
                    false, &host);
                column->addWidget(banner);
                column->addStretch(1);
                host.resize(width, 150);
                host.show();
                // The offer is in a future that is already finished, but the banner may handle it
                // only once events run, so the picture waits until it is visible.
                test::waitUntil([&] { return banner->isVisible(); });
                const QString size = QString::number(width);
                look.save(&host, QStringLiteral("update_banner_offer_") + size);

                QTest::mouseClick(banner->findChild<QPushButton*>(QStringLiteral("textButton")),
                                  Qt::LeftButton);
                // Usable only after the click, since the install callback is what fills in report
                // and installation.
                report(0.4);
                look.save(&host, QStringLiteral("update_banner_download_") + size);

                // The exception has to be stored before finish(), because a finished promise takes
                // no more results or exceptions.
                installation->setException(std::make_exception_ptr(
                    std::runtime_error("The downloaded update is corrupt (checksum mismatch).")));
                installation->finish();
                // The download picture and the failure picture differ by this state: the banner
                // has no progress left once it has handled the failed future.
                test::waitUntil([&] { return !banner->progress(); });
                look.save(&host, QStringLiteral("update_banner_failed_") + size);
            }
        }
    }
}

} // namespace
} // namespace tavrik::ui
