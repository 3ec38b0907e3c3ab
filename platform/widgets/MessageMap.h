#pragma once
// A screen's message map: a static table binding (event, control id) to member functions.
//
//   const platform::MessageMapBase* MainMenuScreen::messageMap() const {
//       using namespace platform;
//       static const MessageMap<MainMenuScreen> map{
//           OnCommand(1005, &MainMenuScreen::onMap),
//           OnCommand(OkCommand, &MainMenuScreen::onOk),
//           OnChar(&MainMenuScreen::onChar),
//           OnTimer(&MainMenuScreen::onTimer),
//       };
//       return &map;
//   }
//
// Events and handler forms:
//   OnCommand(id, void ())        button click, menu item, tool bar button, OK key (id 1)
//   OnAnyCommand(void (int id))   every command without an entry of its own
//   OnCheckClick(id, void ())     a click on a check box: the same event as a command
//   OnEditChange(id, void ())     the text of an edit changed (typed or set by the program)
//   OnSelectionChange(id, void ()) the user chose another item in a list or drop-down list
//   OnTap(void (int x, int y))    a left press on the screen itself, client position [px];
//                                 a press on a label without an OnTap(id, ...) entry and on
//                                 a group box counts as a press on the screen
//   OnTap(id, void ())            a left press on the label (or other control) `id`
//   OnPointerMove(void (int x, int y)), OnPointerRelease(void (int x, int y))
//                                 moves while pressed, and the release, after a press on
//                                 the screen
//   OnChar(void (char16_t))       a typed character while the screen has the focus
//   OnTimer(void (int id))        every timer without an entry of its own
//   OnTimer(id, void ())          one timer
// An entry with an id wins over an entry for any id. A command nobody takes goes to
// Dialog::defaultCommand, a timer to Dialog::defaultTimer; a character nobody takes goes on
// to the host of a panel.

#include <climits>
#include <initializer_list>
#include <vector>

#include "platform/widgets/Dialog.h"

namespace marvenna::platform {

enum class MessageKind : uint8_t {
    Command,
    EditChange,
    SelectionChange,
    Tap,         // on the screen, with position
    ControlTap,  // on a control, by id
    PointerMove,
    PointerRelease,
    Char,
    Timer,
};

inline constexpr int AnyId = INT_MIN;

struct Message {
    MessageKind kind;
    int id = AnyId;    // control, command or timer id
    int x = 0, y = 0;  // [px] client position of taps and pointer events
    char16_t ch = 0;   // typed character
};

class MessageMapBase {
public:
    virtual ~MessageMapBase() = default;
    // Calls the handler bound to `message` on `screen`; false when none is bound.
    virtual bool dispatch(Dialog& screen, const Message& message) const = 0;
    // Whether an entry binds exactly (kind, id).
    virtual bool binds(MessageKind kind, int id) const = 0;
};

template <class Screen>
struct MessageEntry {
    MessageKind kind;
    int id;
    void (Screen::*plain)() = nullptr;
    void (Screen::*withId)(int) = nullptr;
    void (Screen::*withPoint)(int, int) = nullptr;
    void (Screen::*withChar)(char16_t) = nullptr;
};

template <class Screen>
class MessageMap final : public MessageMapBase {
public:
    MessageMap(std::initializer_list<MessageEntry<Screen>> entries) : entries_(entries) {}

    bool dispatch(Dialog& screen, const Message& message) const override {
        const MessageEntry<Screen>* chosen = nullptr;
        for (const auto& entry : entries_) {
            if (entry.kind != message.kind) continue;
            if (entry.id == message.id) {
                chosen = &entry;
                break;
            }
            if (entry.id == AnyId && chosen == nullptr) chosen = &entry;
        }
        if (chosen == nullptr) return false;
        Screen& self = static_cast<Screen&>(screen);
        if (chosen->plain != nullptr) (self.*(chosen->plain))();
        else if (chosen->withId != nullptr) (self.*(chosen->withId))(message.id);
        else if (chosen->withPoint != nullptr) (self.*(chosen->withPoint))(message.x, message.y);
        else if (chosen->withChar != nullptr) (self.*(chosen->withChar))(message.ch);
        return true;
    }

    bool binds(MessageKind kind, int id) const override {
        for (const auto& entry : entries_) {
            if (entry.kind == kind && entry.id == id)
                return true;
        }
        return false;
    }

private:
    std::vector<MessageEntry<Screen>> entries_;
};

template <class S>
MessageEntry<S> OnCommand(int id, void (S::*handler)()) {
    return {MessageKind::Command, id, handler};
}
template <class S>
MessageEntry<S> OnAnyCommand(void (S::*handler)(int)) {
    return {MessageKind::Command, AnyId, nullptr, handler};
}
template <class S>
MessageEntry<S> OnCheckClick(int id, void (S::*handler)()) {
    return {MessageKind::Command, id, handler};
}
template <class S>
MessageEntry<S> OnEditChange(int id, void (S::*handler)()) {
    return {MessageKind::EditChange, id, handler};
}
template <class S>
MessageEntry<S> OnSelectionChange(int id, void (S::*handler)()) {
    return {MessageKind::SelectionChange, id, handler};
}
template <class S>
MessageEntry<S> OnTap(void (S::*handler)(int, int)) {
    return {MessageKind::Tap, AnyId, nullptr, nullptr, handler};
}
template <class S>
MessageEntry<S> OnTap(int id, void (S::*handler)()) {
    return {MessageKind::ControlTap, id, handler};
}
template <class S>
MessageEntry<S> OnPointerMove(void (S::*handler)(int, int)) {
    return {MessageKind::PointerMove, AnyId, nullptr, nullptr, handler};
}
template <class S>
MessageEntry<S> OnPointerRelease(void (S::*handler)(int, int)) {
    return {MessageKind::PointerRelease, AnyId, nullptr, nullptr, handler};
}
template <class S>
MessageEntry<S> OnChar(void (S::*handler)(char16_t)) {
    return {MessageKind::Char, AnyId, nullptr, nullptr, nullptr, handler};
}
template <class S>
MessageEntry<S> OnTimer(void (S::*handler)(int)) {
    return {MessageKind::Timer, AnyId, nullptr, handler};
}
template <class S>
MessageEntry<S> OnTimer(int id, void (S::*handler)()) {
    return {MessageKind::Timer, id, handler};
}

}  // namespace marvenna::platform
