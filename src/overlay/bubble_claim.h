#pragma once

#include <QString>

#include <memory>

namespace tavrik::instance {
class ProfileLock;
}

namespace tavrik::overlay {

// One floating bubble per profile: a second would show the same list beside the first and wait on the
// same sync turn. The program that runs the bubble holds the profile's bubble lock while this lives.
class BubbleClaim final {
public:
    static constexpr const char* debugPrefix = "floating bubble: ";

    // A lock that cannot be named or opened says so and guards nothing: a bubble beats none.
    explicit BubbleClaim(const QString& profileFolder);
    ~BubbleClaim();

    // Whether another program runs the profile's bubble, so that this one must not.
    bool elsewhere() const { return m_elsewhere; }

private:
    std::unique_ptr<instance::ProfileLock> m_lock;
    bool m_elsewhere = false;
};

} // namespace tavrik::overlay
