/*
 * Holds the X clipboard on a connection of its own and answers paste requests from this process.
 * Take connects, makes a window, claims the selection with a server time and keeps the connection
 * only if the claim held. Serve and Owns then work through waiting events, which Handle passes to
 * Reply and Reply to Answer. Text is handed out only while Owned is set; Forget clears it when the
 * selection or the display is lost or on Release. Nothing runs in the background, so pastes are
 * answered only during these calls.
 */
#include "XClipboard.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <vector>

namespace {

// The value clipboard managers look for under the hint target.
constexpr std::string_view kHintValue = "secret";
// The bytes a property request needs besides its data; Answer counts them against the largest
// request.
constexpr std::size_t kPropertyRequestHeader = 24;

// A reply or event from xcb, released with free().
template <typename T>
struct Freed {
    // Takes over p, which may be null: free() accepts that, and the bool conversion reports it.
    // Copying is deleted because two owners would free the same pointer twice.
    explicit Freed(T* p) : Pointer(p) {}
    Freed(const Freed&) = delete;
    Freed& operator=(const Freed&) = delete;
    ~Freed() { std::free(Pointer); }
    T* operator->() const { return Pointer; }
    explicit operator bool() const { return Pointer != nullptr; }
    T* Pointer;
};

}  // namespace

// Decodes into a buffer as long as the input, which is enough because each character gives one
// byte from one or two. latin1 is assigned only at the end, so a failure leaves it as it was.
bool ToLatin1(std::string_view utf8, SecretBytes& latin1)
{
    SecretBytes converted(utf8.size());
    std::size_t length = 0;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        if (byte < 0x80) {
            converted.Data()[length++] = byte;
            continue;
        }
        // Latin-1 above ASCII is U+0080 to U+00FF: two bytes, led by C2 or C3.
        if ((byte != 0xC2 && byte != 0xC3) || i + 1 >= utf8.size()) {
            return false;
        }
        const auto next = static_cast<unsigned char>(utf8[++i]);
        if ((next & 0xC0) != 0x80) {
            return false;
        }
        // For C3 A9 the lead byte gives C0 and the second gives 29, together E9.
        converted.Data()[length++] =
            static_cast<unsigned char>(((byte & 0x03) << 6) | (next & 0x3F));
    }
    latin1 = SecretBytes(converted.View().substr(0, length));
    return true;
}

// The connection with its window, atoms and the text being served. Take fills one in locally, so
// an early return there disconnects through the destructor.
struct XClipboardOwner::Connection {
    xcb_connection_t* Link = nullptr;
    xcb_window_t Window = XCB_NONE;
    // The server time of the claim. It answers TIMESTAMP, dates requests in Reply and is sent
    // again when Release gives the selection up.
    xcb_timestamp_t TakenAt = XCB_CURRENT_TIME;
    bool Owned = false;
    xcb_atom_t Clipboard = XCB_NONE;
    xcb_atom_t Targets = XCB_NONE;
    xcb_atom_t Timestamp = XCB_NONE;
    xcb_atom_t Utf8 = XCB_NONE;
    xcb_atom_t Text = XCB_NONE;
    xcb_atom_t Hint = XCB_NONE;
    xcb_atom_t Scrub = XCB_NONE;
    SecretBytes Utf8Text;
    SecretBytes Latin1Text;
    bool HasLatin1 = false;
    std::size_t LargestRequest = 0;  // in bytes

    ~Connection()
    {
        if (Link != nullptr) {
            xcb_disconnect(Link);  // the server drops the window and its ownership
        }
    }

    // An xcb connection that has failed stays failed, so once this is true only a new connection
    // helps.
    bool Broken() const { return xcb_connection_has_error(Link) != 0; }

    xcb_atom_t Atom(const char* name)
    {
        // The 0 asks the server to create the atom when it does not exist yet.
        const auto cookie =
            xcb_intern_atom(Link, 0, static_cast<uint16_t>(std::strlen(name)), name);
        const Freed<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(Link, cookie, nullptr));
        return reply ? reply->atom : XCB_NONE;
    }

    // Ownership needs a real time of the server's, which a change to one of our
    // own window's properties reports back.
    bool ServerTime(xcb_timestamp_t& time)
    {
        // Appending no bytes leaves the value alone but still raises a property event, which
        // carries the time.
        xcb_change_property(Link, XCB_PROP_MODE_APPEND, Window, Scrub, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        // Requests wait in a buffer; unsent, this one would leave the loop below waiting for an
        // event that never comes.
        xcb_flush(Link);
        for (;;) {
            const Freed<xcb_generic_event_t> event(xcb_wait_for_event(Link));
            if (!event) {
                return false;
            }
            // The mask removes the bit that marks events sent by other clients. Other kinds of
            // event are dropped here, which is why Take calls this before it claims the selection.
            if ((event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event.Pointer);
                if (notify->window == Window && notify->atom == Scrub) {
                    time = notify->time;
                    return true;
                }
            }
        }
    }

    void Forget()
    {
        Owned = false;
        Utf8Text.Clear();
        Latin1Text.Clear();
        HasLatin1 = false;
    }

    // xcb copies a small request into its output buffer, where it stays after
    // it is sent: a request of the same size sent next overwrites those bytes.
    void SendSecretProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type,
                            const SecretBytes& bytes)
    {
        // Emptying the buffer first puts the text at its front, and the flush after the text lets
        // the zeros start at that same front. Without both, the zeros would not cover it.
        xcb_flush(Link);
        const auto length = static_cast<uint32_t>(bytes.Size());
        xcb_change_property(Link, XCB_PROP_MODE_REPLACE, window, property, type, 8, length,
                            bytes.Data());
        xcb_flush(Link);
        const std::vector<unsigned char> zeros(bytes.Size(), 0);
        xcb_change_property(Link, XCB_PROP_MODE_REPLACE, Window, Scrub, XCB_ATOM_STRING, 8, length,
                            zeros.data());
        // Removes the zeros from our own window again; this goes out with the flush at the end of
        // Reply.
        xcb_delete_property(Link, Window, Scrub);
    }

    // Puts the target's value on the requestor's property; false for a target
    // we do not offer or a value too large for one request (no INCR: no
    // password needs it).
    bool Answer(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t target)
    {
        if (target == Targets) {
            std::vector<xcb_atom_t> offered = {Targets, Timestamp, Utf8, Text, Hint};
            // STRING is offered only when a Latin-1 copy exists, in step with the refusal further
            // down.
            if (HasLatin1) {
                offered.push_back(XCB_ATOM_STRING);
            }
            xcb_change_property(Link, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_ATOM, 32,
                                static_cast<uint32_t>(offered.size()), offered.data());
            return true;
        }
        if (target == Timestamp) {
            xcb_change_property(Link, XCB_PROP_MODE_REPLACE, requestor, property, XCB_ATOM_INTEGER,
                                32, 1, &TakenAt);
            return true;
        }
        if (target == Hint) {
            xcb_change_property(Link, XCB_PROP_MODE_REPLACE, requestor, property, Hint, 8,
                                static_cast<uint32_t>(kHintValue.size()), kHintValue.data());
            return true;
        }
        // TEXT leaves the encoding to us: Latin-1 where it can, as older
        // clients expect, UTF-8 otherwise.
        const bool latin1 = target == XCB_ATOM_STRING || (target == Text && HasLatin1);
        // Only STRING can fail here, since TEXT falls back to UTF-8. A text with a euro sign is
        // refused as STRING but served as UTF8_STRING and TEXT.
        if (latin1 && !HasLatin1) {
            return false;
        }
        if (target != Utf8 && target != Text && target != XCB_ATOM_STRING) {
            return false;
        }
        const SecretBytes& bytes = latin1 ? Latin1Text : Utf8Text;
        if (kPropertyRequestHeader + bytes.Size() > LargestRequest) {
            return false;
        }
        // The type tells the requestor which encoding it got, which matters for TEXT.
        SendSecretProperty(requestor, property, latin1 ? xcb_atom_t{XCB_ATOM_STRING} : Utf8, bytes);
        return true;
    }

    void Reply(const xcb_selection_request_event_t& request)
    {
        // Clients older than the ICCCM name no property: the target is used.
        const xcb_atom_t property =
            request.property == XCB_NONE ? request.target : request.property;
        // A request made before we owned the clipboard was meant for its previous owner.
        const bool timely =
            request.time == XCB_CURRENT_TIME || static_cast<int32_t>(request.time - TakenAt) >= 0;
        // Answer comes last, so no property is written unless the other checks hold. Server times
        // wrap at 32 bits, hence the signed difference: with TakenAt FFFFFFF0, a request at
        // 00000010 is 20 hex later and still counts as timely.
        const bool answered = Owned && request.selection == Clipboard && timely &&
                              Answer(request.requestor, property, request.target);
        // Events are sent as 32 bytes, more than the notify's own structure.
        char buffer[32] = {};
        auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(buffer);
        notify->response_type = XCB_SELECTION_NOTIFY;
        notify->time = request.time;
        notify->requestor = request.requestor;
        notify->selection = request.selection;
        notify->target = request.target;
        // A refusal is sent as well, with no property named, because the requestor waits for this
        // event. It follows the property change, so the value is in place when the event arrives.
        notify->property = answered ? property : XCB_NONE;
        xcb_send_event(Link, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, buffer);
        xcb_flush(Link);
    }

    void Handle(const xcb_generic_event_t& event)
    {
        switch (event.response_type & 0x7F) {
            case XCB_SELECTION_REQUEST:
                Reply(reinterpret_cast<const xcb_selection_request_event_t&>(event));
                break;
            case XCB_SELECTION_CLEAR: {
                const auto& clear = reinterpret_cast<const xcb_selection_clear_event_t&>(event);
                // The event names the window that lost the selection.
                if (clear.selection == Clipboard && clear.owner == Window) {
                    Forget();  // another client copied something: the text is no longer served
                }
                break;
            }
            default:
                break;
        }
    }

    void HandlePending()
    {
        while (!Broken()) {
            const Freed<xcb_generic_event_t> event(xcb_poll_for_event(Link));
            if (!event) {
                break;
            }
            Handle(*event.Pointer);
        }
        // Polling gives null both for an empty queue and for a lost connection, so the state is
        // tested again after the loop.
        if (Broken()) {
            Forget();  // the display is gone, and so is what it served
        }
    }
};

XClipboardOwner::XClipboardOwner() = default;

XClipboardOwner::~XClipboardOwner()
{
    Release();
}

bool XClipboardOwner::Take(std::string_view text, std::string& problem)
{
    // Any earlier text is given up first, so a failed Take leaves no clipboard held.
    Release();
    const char* display = std::getenv("DISPLAY");
    const std::string name = display != nullptr ? display : "";
    auto x = std::make_unique<Connection>();
    int screenNumber = 0;
    // A null name makes xcb read DISPLAY itself; name above serves the messages only. The result
    // is not null even on failure, so the error state is what gets tested.
    x->Link = xcb_connect(nullptr, &screenNumber);
    if (x->Broken()) {
        problem = "cannot reach the X display " + name;
        return false;
    }
    auto screens = xcb_setup_roots_iterator(xcb_get_setup(x->Link));
    // Steps to the screen the display name selects; rem reaches 0 when there is no such screen.
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem == 0) {
        problem = "cannot reach the X display " + name;
        return false;
    }
    x->Window = xcb_generate_id(x->Link);
    // Without this mask the server would not report the property change that ServerTime waits for.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(x->Link, XCB_COPY_FROM_PARENT, x->Window, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);
    x->Clipboard = x->Atom("CLIPBOARD");
    x->Targets = x->Atom("TARGETS");
    x->Timestamp = x->Atom("TIMESTAMP");
    x->Utf8 = x->Atom("UTF8_STRING");
    x->Text = x->Atom("TEXT");
    x->Hint = x->Atom("x-kde-passwordManagerHint");
    x->Scrub = x->Atom("_CLAVORIUM_CLI");
    // The server counts request length in units of four bytes.
    x->LargestRequest = static_cast<std::size_t>(xcb_get_maximum_request_length(x->Link)) * 4;
    x->Utf8Text = SecretBytes(text);
    x->HasLatin1 = ToLatin1(text, x->Latin1Text);
    xcb_timestamp_t now = XCB_CURRENT_TIME;
    if (x->Broken() || !x->ServerTime(now)) {
        problem = "lost the X display " + name;
        return false;
    }
    x->TakenAt = now;
    xcb_set_selection_owner(x->Link, x->Window, x->Clipboard, now);
    // Claiming the selection brings no reply, and the server ignores a claim with an outdated
    // time, so asking for the owner is the way to learn whether it worked.
    const Freed<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        x->Link, xcb_get_selection_owner(x->Link, x->Clipboard), nullptr));
    if (!owner || owner->owner != x->Window) {
        problem = "the X display did not give the clipboard to clavorium-cli";
        return false;
    }
    x->Owned = true;
    X = std::move(x);
    return true;
}

void XClipboardOwner::Serve(std::chrono::milliseconds delay)
{
    if (!X) {
        return;
    }
    const auto end = std::chrono::steady_clock::now() + delay;
    for (;;) {
        // Events come before the poll because xcb may already have read some into its own queue,
        // where poll() on the socket does not see them.
        X->HandlePending();
        // Worked out anew each round from a fixed end, so frequent pastes do not prolong the
        // delay.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            end - std::chrono::steady_clock::now());
        if (X->Broken() || left.count() <= 0) {
            return;
        }
        pollfd ready{xcb_get_file_descriptor(X->Link), POLLIN, 0};
        const int polled = poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) {
            X->HandlePending();
            return;  // a signal: the caller decides whether to go on
        }
        // Zero means the time is up and a negative value another error; otherwise the next round
        // handles what arrived.
        if (polled <= 0) {
            return;
        }
    }
}

bool XClipboardOwner::Owns()
{
    if (!X) {
        return false;
    }
    // A notice that another client took the clipboard may still be waiting, and Owned would be out
    // of date without reading it.
    X->HandlePending();
    return X->Owned;
}

void XClipboardOwner::Release()
{
    if (!X) {
        return;
    }
    X->HandlePending();
    if (X->Owned && !X->Broken()) {
        // Sending the time of our own claim protects a newer owner: if another client has taken
        // the clipboard since, the server ignores this request.
        xcb_set_selection_owner(X->Link, XCB_NONE, X->Clipboard, X->TakenAt);
        // Waits for the server to have done it before the connection goes.
        const Freed<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
            X->Link, xcb_get_selection_owner(X->Link, X->Clipboard), nullptr));
    }
    X->Forget();
    X.reset();
}
