#include "scenario_fixture.h"
#include "test_files.h"

#include "data/update/app_version.h"
#include "data/update/update_check.h"
#include "features/shared/bottom_sheet.h"
#include "features/updates/app_version_label.h"
#include "features/updates/update_banner.h"

#include <QLabel>

namespace tavrik::ui {
namespace {

class ReleaseVersionScenarioTest : public ScenarioFixture {
protected:
    QString shownText(QWidget& parent, const char* name)
    {
        auto* label = parent.findChild<QLabel*>(QString::fromLatin1(name));
        return label && label->isVisible() ? label->text() : QString();
    }
};

// A release announces the version name and the build number of the file it is built from. The build
// before it offers that version on its banner; once installed, the new build shows its release notes
// under the same version name, and its version label names the same version and build.
TEST_F(ReleaseVersionScenarioTest,
       AfterAnUpdateTheReleaseNotesAndTheVersionLabelNameTheVersionTheBannerOffered)
{
    const Json release = Json::parse(test::readFile(QStringLiteral(TAVRIK_VERSION_FILE)).toStdString());
    const QString version = QString::fromStdString(release.at("version").get<std::string>());
    const int build = release.at("build").get<int>();
    ASSERT_GT(build, 0);
    Json record = release;
    record["notes"] = "Faster sync";
    const std::string archive = server.offerDownload("tavrik-next.tar.gz", "archive");
    record["linux"] = {{"url", archive}, {"sha256", std::string(64, '0')}};
    server.setAppVersion(record);

    QWidget before;
    auto* banner = new UpdateBanner(
        update::checkForUpdate(QUrl(QString::fromStdString(server.apiBase())), build - 1, &before),
        [](const update::AppUpdate&, update::ProgressCallback) { return QtFuture::makeReadyFuture(); }, false,
        &before);
    before.resize(420, 160);
    before.show();
    ASSERT_TRUE(test::waitUntil([&] { return banner->isVisible(); }, 10000))
        << "the build before is offered it";
    const QString offered = shownText(*banner, "updateTitle");
    EXPECT_EQ(offered, QStringLiteral("Version %1 is available").arg(version));

    // The new build starts over the store and the sign-in that the build before left.
    storeSignIn();
    db::AppDatabase& store = appServices->databaseProvider.read();
    test::await(store.setValue(QStringLiteral("onboarded"), QStringLiteral("1")));
    test::await(store.setValue(QStringLiteral("seen_build"), QString::number(build - 1)));
    startAsMain();
    BottomSheet* sheet = nullptr;
    ASSERT_TRUE(
        test::waitUntil([&] { return (sheet = BottomSheet::openOver(root.get())) != nullptr; }, 10000));
    ASSERT_TRUE(test::waitUntil([&] { return !shownText(*sheet, "releaseNotesTitle").isEmpty(); }));
    EXPECT_EQ(shownText(*sheet, "releaseNotesTitle"), QStringLiteral("What's new in %1").arg(version));

    EXPECT_EQ(update::runningBuild(), build);
    EXPECT_EQ(AppVersionLabel(appServices->localizationProvider.read()).text(),
              QStringLiteral("Version %1 (%2)").arg(version).arg(build));
}

} // namespace
} // namespace tavrik::ui
