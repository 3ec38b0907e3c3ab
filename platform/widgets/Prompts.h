#pragma once
// Message boxes and file dialogs. The program uses Qt's own dialogs (QtPrompts); tests use a
// scripted implementation (tests/support) that records every box and answers from a queue.

#include <string>
#include <vector>

namespace marvenna::platform {

class Surface;

enum class BoxStyle {
    OkForeground,      // OK, brought to the front (errors)
    OkInformation,     // OK with the information icon, brought to the front
    YesNoStop,         // Yes and No with the stop icon
};

enum class BoxAnswer { Ok, Yes, No };

struct FileChoice {
    bool chosen = false;    // false: cancelled
    std::u16string path;    // full path
    std::u16string name;    // file name with extension
    std::u16string title;   // file name without extension
};

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual BoxAnswer messageBox(const std::u16string& text, const std::u16string& caption,
                                 BoxStyle style) = 0;
    // `filter`: pairs of description and pattern separated by "|", ended by "||"
    // ("Route|*.wpt|txt|*.txt||"). `proposedName`: file name offered at first.
    virtual FileChoice openFile(const std::u16string& filter,
                                const std::u16string& proposedName) = 0;
    virtual FileChoice saveFile(const std::u16string& filter,
                                const std::u16string& proposedName) = 0;
    // One of `items` (the tracks of a GPX file, say) chosen in a list headed by `caption`:
    // its index, or -1 when cancelled. Prompts that show no lists (fakes of tests that never
    // meet one) answer as a cancel, which changes nothing.
    virtual int chooseItem(const std::u16string& caption,
                           const std::vector<std::u16string>& items) {
        (void)caption;
        (void)items;
        return -1;
    }
    // A form of named text fields (`names[i]` and its `values[i]`) headed by `caption`: true
    // with the edited `values` when taken, false (values as they were) when cancelled. Prompts
    // that show no forms answer as a cancel, which changes nothing.
    virtual bool editFields(const std::u16string& caption, const std::vector<std::u16string>& names,
                            std::vector<std::u16string>& values) {
        (void)caption;
        (void)names;
        (void)values;
        return false;
    }
    // A picture with lines of text below it (a track's elevation profile and figures), headed
    // by `caption`, until OK. Prompts that show no pictures show nothing.
    virtual void showPicture(const std::u16string& caption, const Surface& picture,
                             const std::vector<std::u16string>& lines) {
        (void)caption;
        (void)picture;
        (void)lines;
    }
};

}  // namespace marvenna::platform
