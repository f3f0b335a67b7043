#include "async.h"

#include "platform/http/body_pieces.h"

#include <QSemaphore>
#include <QThread>

#include <gtest/gtest.h>

using namespace tavrik;

// A large answer is put together where the thread that received it need not wait for the copy.
TEST(BodyPieces, AManyPieceBodyIsJoinedInOrderOffTheReceivingThread)
{
    http::BodyPieces body;
    for (const char* piece : {"one ", "two ", "three"})
        body.append(QByteArray(piece));
    EXPECT_EQ(body.size(), 13);

    // The pool's one thread waits until the test has asked where the joining ends.
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    QSemaphore gate;
    pool.start([&] { gate.acquire(); });
    QThread* joinedOn = nullptr;
    const QFuture<QByteArray> joined = body.take(pool).then(QtFuture::Launch::Sync, [&](QByteArray whole) {
        joinedOn = QThread::currentThread();
        return whole;
    });
    gate.release();
    EXPECT_EQ(test::await(joined), QByteArrayLiteral("one two three"));
    EXPECT_NE(joinedOn, nullptr);
    EXPECT_NE(joinedOn, QThread::currentThread());
    EXPECT_EQ(body.size(), 0);
    EXPECT_EQ(test::await(body.take()), QByteArray());
}

TEST(BodyPieces, ABodyOfOnePieceIsHandedOnUncopied)
{
    const QByteArray piece(1000, 'p');
    http::BodyPieces body;
    body.append(piece);
    EXPECT_EQ(test::await(body.take()).constData(), piece.constData());
}
