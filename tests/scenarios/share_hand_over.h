#pragma once

#include "async.h"

#include "features/share_intake/share_arguments.h"
#include "features/share_intake/share_choice_row.h"
#include "features/share_intake/share_intent_listener.h"
#include "features/share_intake/share_screen.h"
#include "platform/instance/single_instance.h"
#include "providers.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtConcurrent>

namespace tavrik::ui {

// The share screen that a second start opened, and its main-list choice.
struct HandedOverShare {
    ShareScreen* screen = nullptr;
    ShareChoiceRow* mainList = nullptr;
};

// "Open with" on an image written into the pictures folder: a second start of the program, standing in that
// folder and naming the image relatively, hands it to the running copy, wired as main wires the instance and
// the share listener.
inline void shareAnImageThroughASecondStart(Providers& appServices, const QTemporaryDir& pictures,
                                            HandedOverShare& shared)
{
    using Claim = instance::SingleInstance::Claim;
    QTemporaryDir runtime;
    QTemporaryDir profile;
    const QString socket = instance::instanceSocketPath(profile.path(), runtime.path());
    const QString lock = instance::instanceLockPath(profile.path());
    instance::SingleInstance running(socket, lock);
    ASSERT_EQ(running.claim({}), Claim::running);
    const ShareIntentListener listener(openShareScreen(appServices));
    QObject::connect(&running, &instance::SingleInstance::argumentsReceived, &running,
                     [&listener](const QStringList& arguments) { listener.deliverArguments(arguments); });

    QFile photo(pictures.filePath(QStringLiteral("whiteboard.png")));
    ASSERT_TRUE(photo.open(QIODevice::WriteOnly));
    photo.write(QByteArray::fromHex("89504e470d0a1a0a0000000d4948445200000001000000010806000000"));
    photo.close();
    const QStringList handed = handOverArguments({QStringLiteral("whiteboard.png")}, QDir(pictures.path()));
    const QFuture<Claim> later = QtConcurrent::run([socket, lock, handed] {
        instance::SingleInstance second(socket, lock);
        return second.claim(handed);
    });
    ASSERT_TRUE(test::waitUntil([&] { return later.isFinished(); }, 10000));
    ASSERT_EQ(later.result(), Claim::handedOver);

    Router& router = appServices.routerProvider.read();
    ASSERT_TRUE(test::waitUntil([&] { return router.currentPath() == u"/share"; }));
    shared.screen = qobject_cast<ShareScreen*>(router.currentPage());
    ASSERT_TRUE(shared.screen);
    ASSERT_TRUE(test::waitUntil([&] {
        const auto choices = shared.screen->choices();
        shared.mainList =
            choices.empty() || choices.front()->label() != u"Main list (Today)" ? nullptr : choices.front();
        return shared.mainList != nullptr;
    }));
}

} // namespace tavrik::ui
