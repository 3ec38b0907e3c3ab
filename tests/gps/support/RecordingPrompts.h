#pragma once
// Prompts that record every message box and answer OK; file dialogs are cancelled. For the
// benchmark of the link (bench/gps), which runs without Qt; the tests use the scripted
// prompts of tests/support.

#include <string>
#include <vector>

#include "platform/widgets/Prompts.h"

namespace marvenna::testing {

struct RecordedBox {
    std::u16string text;
    std::u16string caption;
    platform::BoxStyle style;
    bool operator==(const RecordedBox&) const = default;
};

class RecordingPrompts final : public platform::Prompts {
public:
    platform::BoxAnswer messageBox(const std::u16string& text, const std::u16string& caption,
                                   platform::BoxStyle style) override {
        boxes.push_back({text, caption, style});
        return platform::BoxAnswer::Ok;
    }
    platform::FileChoice openFile(const std::u16string&, const std::u16string&) override {
        return {};
    }
    platform::FileChoice saveFile(const std::u16string&, const std::u16string&) override {
        return {};
    }

    std::vector<RecordedBox> boxes;
};

}  // namespace marvenna::testing
