// A small program that updates itself the way the application does, for the end-to-end test.
// Plain run: writes the build number of its folder's "build.txt" into "ran.txt" beside it, and the
// reason of an update that failed before it started, if any, into "failure.txt".
// With "--update API_BASE": checks that server for a newer build and installs it, printing the
// download's progress; the helper beside it then swaps the folder and starts it plainly.

#include "data/update/update_check.h"
#include "data/update/update_failure.h"
#include "data/update/update_installer.h"
#include "platform/continue_on.h"
#include "platform/error_text.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

QString besideProgram(const QString& name)
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(name);
}

QByteArray readBuild()
{
    QFile file(besideProgram(QStringLiteral("build.txt")));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

} // namespace

int main(int argc, char** argv)
{
    using namespace tavrik;
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() == 1) {
        if (const auto failure = update::takeUpdateFailure()) {
            QFile note(besideProgram(QStringLiteral("failure.txt")));
            if (!note.open(QIODevice::WriteOnly) || note.write(failure->toUtf8()) < 0)
                return 1;
        }
        QFile ran(besideProgram(QStringLiteral("ran.txt")));
        return ran.open(QIODevice::WriteOnly) && ran.write(readBuild()) > 0 ? 0 : 1;
    }
    if (arguments.size() != 3 || arguments[1] != QLatin1String("--update"))
        return 2;

    const auto failed = [](const std::exception_ptr& error) {
        std::printf("failed: %s\n", qPrintable(errorText(error)));
        QCoreApplication::exit(1);
    };
    continueOn(
        &app, update::checkForUpdate(QUrl(arguments[2]), readBuild().toLongLong(), &app),
        [&app, failed](const std::optional<update::AppUpdate>& found) {
            if (!found) {
                std::puts("no update");
                QCoreApplication::exit(3);
                return;
            }
            const auto progress = [](double fraction) {
                std::printf("progress %.3f\n", fraction);
                std::fflush(stdout);
            };
            continueOn(
                &app, update::installUpdate(*found, update::InstallPlace::ofRunningProgram(), progress, &app),
                [] {}, failed);
        },
        failed);
    return app.exec();
}
