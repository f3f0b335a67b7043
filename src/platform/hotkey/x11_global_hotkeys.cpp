/*
 * Grabs keys on the X11 root window and runs a callback when one is pressed. The connection is
 * opened by the first register or unregister call, and a socket notifier then lets Qt's event loop
 * call readEvents(). A hotkey is grabbed once per lock-key state but kept as a single entry in
 * m_grabs with its plain modifiers; readEvents() strips the lock bits before it compares.
 * Grabbing, ungrabbing and matching therefore all have to agree on the same lock masks.
 */
#include "platform/hotkey/x11_global_hotkeys.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <stdexcept>

namespace tavrik::hotkey {

namespace {

constexpr std::uint32_t numLockKeysym = 0xff7f;
constexpr std::uint16_t lockMask = XCB_MOD_MASK_LOCK;

template <class Reply>
struct FreeReply {
    // xcb hands out replies, errors and events as malloc'ed memory, so they need free() and not
    // delete.
    void operator()(Reply* reply) const { std::free(reply); }
};
template <class Reply>
using ReplyPtr = std::unique_ptr<Reply, FreeReply<Reply>>;

bool runsOnWayland()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

} // namespace

X11GlobalHotkeys::X11GlobalHotkeys(QObject* parent)
    : QObject(parent)
{
}

X11GlobalHotkeys::~X11GlobalHotkeys()
{
    if (!m_connection)
        return;
    // The notifier watches the connection's descriptor, so it has to go before xcb_disconnect()
    // closes it.
    m_notifier.reset();
    for (const Grab& grab : m_grabs) {
        for (std::uint16_t modifiers : lockVariants(grab.modifiers))
            xcb_ungrab_key(m_connection, grab.keycode, m_root, modifiers);
    }
    xcb_disconnect(m_connection);
}

void X11GlobalHotkeys::connectToDisplay()
{
    if (m_connection)
        return;
    // Checked before DISPLAY, because a Wayland session often sets DISPLAY too, for XWayland,
    // where a grab would not cover the whole desktop.
    if (runsOnWayland())
        throw std::runtime_error("not available on Wayland");
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        throw std::runtime_error("no X11 display");
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect() does not return null on failure: the error is asked for separately, and even a
    // failed connection must be released with xcb_disconnect().
    if (xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        throw std::runtime_error("cannot connect to the X11 display");
    }
    // The screen number comes from the display name, and the screens can only be reached by
    // stepping through the iterator.
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i)
        xcb_screen_next(&screens);
    if (screens.rem == 0) {
        xcb_disconnect(connection);
        throw std::runtime_error("the X11 display has no screen");
    }
    // Stored before the Num Lock lookup, which reads m_connection.
    m_connection = connection;
    m_root = screens.data->root;
    m_numLockMask = modifierMaskOf(numLockKeysym);
    m_notifier =
        std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection), QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &X11GlobalHotkeys::readEvents);
}

std::uint8_t X11GlobalHotkeys::keycodeOf(std::uint32_t keysym) const
{
    // The mapping is a flat table with perKeycode keysyms for each keycode, starting at
    // min_keycode. With min_keycode 8 and 7 keysyms per keycode, a match at index 212 is code 30,
    // level 2, and gives keycode 38.
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    ReplyPtr<xcb_get_keyboard_mapping_reply_t> mapping(xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr));
    if (!mapping)
        throw std::runtime_error("cannot read the keyboard mapping");
    const xcb_keysym_t* keysyms = xcb_get_keyboard_mapping_keysyms(mapping.get());
    const int perKeycode = mapping->keysyms_per_keycode;
    for (int code = 0; code < count; ++code) {
        for (int level = 0; level < perKeycode; ++level) {
            if (keysyms[code * perKeycode + level] == keysym)
                return static_cast<std::uint8_t>(setup->min_keycode + code);
        }
    }
    // X11 keycodes start at 8, so 0 is free to mean that no key has this keysym.
    return 0;
}

std::uint16_t X11GlobalHotkeys::modifierMaskOf(std::uint32_t keysym) const
{
    const std::uint8_t keycode = keycodeOf(keysym);
    // Unused slots of the modifier table hold 0, so looking for keycode 0 would match one of them
    // and give a wrong mask.
    if (keycode == 0)
        return 0;
    ReplyPtr<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(m_connection, xcb_get_modifier_mapping(m_connection), nullptr));
    if (!mapping)
        return 0;
    const xcb_keycode_t* codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    const int perModifier = mapping->keycodes_per_modifier;
    // The eight rows are Shift, Lock, Control and Mod1 to Mod5, in the order of the mask bits: a
    // key found in row 4 (Mod2) gives 1 << 4 = 16.
    for (int modifier = 0; modifier < 8; ++modifier) {
        for (int i = 0; i < perModifier; ++i) {
            if (codes[modifier * perModifier + i] == keycode)
                return static_cast<std::uint16_t>(1u << modifier);
        }
    }
    return 0;
}

// X11 matches grabs on the exact modifier state, so Caps Lock or Num Lock being on would otherwise
// swallow the hotkey.
std::vector<std::uint16_t> X11GlobalHotkeys::lockVariants(std::uint16_t modifiers) const
{
    // For Ctrl+Alt (4 | 8 = 12) with Num Lock on Mod2 (16) and Caps Lock (2), the variants are 12,
    // 14, 28 and 30. Without a Num Lock modifier only the first two remain.
    std::vector<std::uint16_t> variants{modifiers, static_cast<std::uint16_t>(modifiers | lockMask)};
    if (m_numLockMask != 0) {
        variants.push_back(modifiers | m_numLockMask);
        variants.push_back(modifiers | m_numLockMask | lockMask);
    }
    return variants;
}

void X11GlobalHotkeys::unregisterAll()
{
    // Connects even when there is nothing to release, so a desktop without X11 hotkeys shows up
    // here as an exception.
    connectToDisplay();
    for (const Grab& grab : m_grabs) {
        for (std::uint16_t modifiers : lockVariants(grab.modifiers))
            xcb_ungrab_key(m_connection, grab.keycode, m_root, modifiers);
    }
    m_grabs.clear();
    // xcb only queues requests; without the flush the keys could stay grabbed until something else
    // is sent.
    xcb_flush(m_connection);
}

void X11GlobalHotkeys::registerHotkey(const QString& identifier, const Hotkey& hotkey, Callback onKeyDown)
{
    connectToDisplay();
    // A character outside Latin-1 turns into 0 here, and an accented letter falls outside a to z,
    // so both are refused.
    const char letter = hotkey.key.toLower().toLatin1();
    if (letter < 'a' || letter > 'z')
        throw std::invalid_argument("only Latin letters can be hotkeys");
    // The keysyms of Latin letters are their lower-case code points.
    const std::uint8_t keycode = keycodeOf(static_cast<std::uint32_t>(letter));
    if (keycode == 0)
        throw std::runtime_error("the keyboard has no key for the hotkey");
    std::uint16_t modifiers = 0;
    if (hotkey.control)
        modifiers |= XCB_MOD_MASK_CONTROL;
    if (hotkey.alt)
        modifiers |= XCB_MOD_MASK_1;

    // The variants succeed or fail together: if one is refused, those already grabbed are released
    // again, and m_grabs gets its entry only after the last one.
    std::vector<std::uint16_t> grabbed;
    for (std::uint16_t variant : lockVariants(modifiers)) {
        const xcb_void_cookie_t cookie = xcb_grab_key_checked(m_connection, 1, m_root, variant, keycode,
                                                              XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        // Waits for the server's answer to this one grab; null means success. XCB_ACCESS means
        // that another client holds the same key and modifiers.
        if (ReplyPtr<xcb_generic_error_t> error{xcb_request_check(m_connection, cookie)}) {
            for (std::uint16_t done : grabbed)
                xcb_ungrab_key(m_connection, keycode, m_root, done);
            xcb_flush(m_connection);
            throw std::runtime_error(error->error_code == XCB_ACCESS
                                         ? "the key is taken by another application"
                                         : "the key cannot be grabbed");
        }
        grabbed.push_back(variant);
    }
    m_grabs.push_back({identifier, keycode, modifiers, std::move(onKeyDown)});
}

void X11GlobalHotkeys::readEvents()
{
    // One activation may stand for several events, so the queue is read until it is empty.
    while (xcb_generic_event_t* raw = xcb_poll_for_event(m_connection)) {
        ReplyPtr<xcb_generic_event_t> event(raw);
        // The top bit only marks events sent by another client with SendEvent; it is masked off to
        // get the plain event type.
        if ((event->response_type & ~0x80) != XCB_KEY_PRESS)
            continue;
        const auto* press = reinterpret_cast<const xcb_key_press_event_t*>(event.get());
        // Removes the bits that lockVariants() added: Ctrl+Alt with both locks on arrives as 30
        // and becomes 12, the value kept in the grab. Other modifiers stay, so Ctrl+Alt+Shift does
        // not match.
        const std::uint16_t state = press->state & ~(lockMask | m_numLockMask);
        for (const Grab& grab : m_grabs) {
            if (grab.keycode == press->detail && grab.modifiers == state && grab.onKeyDown)
                grab.onKeyDown();
        }
    }
}

} // namespace tavrik::hotkey
