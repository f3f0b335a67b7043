#pragma once

#include "archive_builder.h"
#include "test_files.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace tavrik::test {

// The small probe program and the update helper, standing in a folder of their own at build 1 as an
// installed program would: the real program is not used, since an update replaces what it runs.
struct ProgramCopy {
    QString folder;
    QByteArray program;
    QByteArray helper;

    // None when the built programs are missing or the folder cannot be written.
    static std::optional<ProgramCopy> placeIn(const QString& folder)
    {
        ProgramCopy copy{folder, readFile(QStringLiteral(TAVRIK_UPDATE_PROBE)),
                         readFile(QStringLiteral(TAVRIK_UPDATE_HELPER))};
        const auto executable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;
        const bool placed = !copy.program.isEmpty() && !copy.helper.isEmpty() && QDir().mkpath(folder) &&
                            writeFile(folder + "/tavrik", copy.program, executable) &&
                            writeFile(folder + "/tavrik-update-helper", copy.helper, executable) &&
                            writeFile(folder + "/build.txt", "1");
        return placed ? std::optional(std::move(copy)) : std::nullopt;
    }

    // Build 2 in one top-level folder of a zip, as release archives are.
    QByteArray nextRelease() const
    {
        return zipArchive({{"tavrik-2.0/", {}, ArchiveEntry::Kind::Folder},
                           {"tavrik-2.0/tavrik", program, {}, {}, 0755},
                           {"tavrik-2.0/tavrik-update-helper", helper, {}, {}, 0755},
                           {"tavrik-2.0/build.txt", "2"}});
    }
};

} // namespace tavrik::test
