#pragma once

#include <QByteArray>
#include <QFuture>
#include <QString>

#include <memory>

namespace tavrik::http {

// A download's body on its way to a file. Pieces are written in the order given on a worker thread, so
// the thread that receives them never waits on the disk nor holds more than the pieces not yet written.
// The file appears under its name, readable by its owner alone, only once committed; a body that is
// dropped or fails to be written leaves nothing behind.
class BodyFile {
public:
    explicit BodyFile(QString path);
    ~BodyFile();
    BodyFile(const BodyFile&) = delete;
    BodyFile& operator=(const BodyFile&) = delete;

    void append(QByteArray piece);
    // Done once every piece is written and the file has its name; fails with std::runtime_error when the
    // file could not be written.
    QFuture<void> commit();

private:
    struct Target;
    std::shared_ptr<Target> m_target;
    QFuture<void> m_written;
    bool m_committed = false;
};

} // namespace tavrik::http
