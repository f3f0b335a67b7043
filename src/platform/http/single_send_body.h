#pragma once

#include <QFile>
#include <QIODevice>

#include <memory>
#include <variant>
#include <vector>

namespace tavrik::http {

// The body of a request that changes the server, readable once. On a connection that drops before the
// answer, the network layer sends such a request again by itself, after reading its body anew: this body
// refuses to be read anew, so the request fails instead, and a change the server may already have made
// is not made twice. Whether to try again is the caller's decision.
class SingleSendBody final : public QIODevice {
public:
    // Pieces in order: bytes as they stand, or a file read as the body is sent.
    using Piece = std::variant<QByteArray, std::unique_ptr<QFile>>;

    explicit SingleSendBody(std::vector<Piece> pieces, QObject* parent = nullptr);
    explicit SingleSendBody(const QByteArray& bytes, QObject* parent = nullptr);

    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }
    bool reset() override { return false; }
    // Forward only: going back would send part of the body again.
    bool seek(qint64 position) override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 maxSize) override;

private:
    std::vector<Piece> m_pieces;
    qint64 m_size = 0;
};

} // namespace tavrik::http
