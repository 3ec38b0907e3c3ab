/*
 * Plays the user's part in tests: each prompt first records what it was asked, then takes the
 * oldest answer queued for its kind, so answers must be queued before the code that prompts runs.
 * Open and save dialogs share one queue through nextFile, boxes, lists and forms have their own,
 * and pictures are only recorded. Order is therefore kept within a kind but not between kinds.
 */
#include "tests/support/ScriptedPrompts.h"

#include "platform/drawing/QtText.h"
#include "platform/drawing/Surface.h"

#include <gtest/gtest.h>

#include <QString>

#include "platform/widgets/QtPrompts.h"

namespace marvenna::testing {

using platform::BoxAnswer;
using platform::BoxStyle;

BoxAnswer ScriptedPrompts::messageBox(const std::u16string& text, const std::u16string& caption,
                                      BoxStyle style) {
    boxes_.push_back({text, caption, style});
    const bool yesNo = style == BoxStyle::YesNoStop;
    if (boxAnswers_.empty()) {
        // ADD_FAILURE marks the test as failed without stopping it, so an answer that fits the box
        // is still returned and the caller can go on.
        if (yesNo) ADD_FAILURE() << "a Yes/No box came without a scripted answer";
        return yesNo ? BoxAnswer::No : BoxAnswer::Ok;
    }
    const BoxAnswer answer = boxAnswers_.front();
    boxAnswers_.pop_front();
    // True for the two misfits: Ok queued for a Yes/No box (true == true), or another answer
    // queued for an OK box (false == false). The misfit has already left the queue, so the next
    // box gets the next answer.
    if (yesNo == (answer == BoxAnswer::Ok)) {
        ADD_FAILURE() << "the scripted answer does not fit the box's buttons";
        return yesNo ? BoxAnswer::No : BoxAnswer::Ok;
    }
    return answer;
}

void ScriptedPrompts::chooseFile(const std::u16string& path) {
    fileAnswers_.push_back(platform::FileChoiceOf(platform::ToQString(path)));
}

// Queues the same default choice that nextFile gives on an empty queue; it is needed to cancel one
// dialog ahead of another that is answered.
void ScriptedPrompts::cancelFile() { fileAnswers_.push_back({}); }

platform::FileChoice ScriptedPrompts::nextFile(FileRequest request) {
    fileRequests_.push_back(std::move(request));
    if (fileAnswers_.empty()) return {};
    platform::FileChoice answer = fileAnswers_.front();
    fileAnswers_.pop_front();
    return answer;
}

platform::FileChoice ScriptedPrompts::openFile(const std::u16string& filter,
                                               const std::u16string& proposedName) {
    return nextFile({false, filter, proposedName});
}

platform::FileChoice ScriptedPrompts::saveFile(const std::u16string& filter,
                                               const std::u16string& proposedName) {
    return nextFile({true, filter, proposedName});
}

int ScriptedPrompts::chooseItem(const std::u16string& caption,
                                const std::vector<std::u16string>& items) {
    lists_.emplace_back(caption, items);
    if (itemAnswers_.empty())
        return -1;
    const int answer = itemAnswers_.front();
    itemAnswers_.pop_front();
    return answer;
}

bool ScriptedPrompts::editFields(const std::u16string& caption,
                                 const std::vector<std::u16string>& names,
                                 std::vector<std::u16string>& values) {
    // Recorded before the edits, because values is changed in place below and the record must hold
    // what the form showed.
    forms_.push_back({caption, names, values});
    if (formAnswers_.empty())
        return false;
    const auto answer = formAnswers_.front();
    formAnswers_.pop_front();
    // A queued nullopt is a cancel: it uses up its place in the queue and leaves values as they
    // were.
    if (!answer)
        return false;
    // Edits find their field by name: a name that is not on the form changes nothing, fields with
    // the same name all get the value, and of two edits to one field the later wins.
    for (const auto& [name, value] : *answer) {
        for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
            if (names[i] == name)
                values[i] = value;
        }
    }
    return true;
}

void ScriptedPrompts::showPicture(const std::u16string& caption, const platform::Surface& picture,
                                  const std::vector<std::u16string>& lines) {
    // Keeps only the picture's size, so the record does not depend on the surface after the call.
    pictures_.push_back({caption, picture.width(), picture.height(), lines});
}

// Drops unused answers along with the records, so that none left over reaches a later prompt.
void ScriptedPrompts::clear() {
    boxAnswers_.clear();
    fileAnswers_.clear();
    formAnswers_.clear();
    forms_.clear();
    pictures_.clear();
    boxes_.clear();
    fileRequests_.clear();
    itemAnswers_.clear();
    lists_.clear();
}

}  // namespace marvenna::testing
