#pragma once
// Prompts for tests: records every message box and file dialog, answers from queues.
// An empty queue answers an OK box with Ok, a file dialog and a list with "cancelled"; a Yes/No box
// without a queued answer, or an answer that the box's style cannot give, fails the test.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "platform/widgets/Prompts.h"

namespace marvenna::testing {

struct BoxRecord {
    std::u16string text;
    std::u16string caption;
    platform::BoxStyle style;
    bool operator==(const BoxRecord&) const = default;
};

struct FileRequest {
    bool save;  // false: open
    std::u16string filter;
    std::u16string proposedName;
    bool operator==(const FileRequest&) const = default;
};

class ScriptedPrompts final : public platform::Prompts {
public:
    platform::BoxAnswer messageBox(const std::u16string& text, const std::u16string& caption,
                                   platform::BoxStyle style) override;
    platform::FileChoice openFile(const std::u16string& filter,
                                  const std::u16string& proposedName) override;
    platform::FileChoice saveFile(const std::u16string& filter,
                                  const std::u16string& proposedName) override;
    int chooseItem(const std::u16string& caption,
                   const std::vector<std::u16string>& items) override;
    bool editFields(const std::u16string& caption, const std::vector<std::u16string>& names,
                    std::vector<std::u16string>& values) override;

    void answerBox(platform::BoxAnswer answer) { boxAnswers_.push_back(answer); }
    // The next file dialog chooses `path` (its name and title derived as the Qt dialog
    // does); cancelFile() queues a cancel.
    void chooseFile(const std::u16string& path);
    void cancelFile();
    // The next list chooses item `index` (-1: cancelled).
    void chooseItemAt(int index) { itemAnswers_.push_back(index); }
    // The next form is taken with `edits` (field name -> value; other fields as shown);
    // cancelForm() queues a cancel. Without an answer a form is cancelled.
    void takeForm(std::vector<std::pair<std::u16string, std::u16string>> edits) {
        formAnswers_.push_back(std::move(edits));
    }
    void cancelForm() { formAnswers_.push_back(std::nullopt); }
    struct FormRecord {
        std::u16string caption;
        std::vector<std::u16string> names;
        std::vector<std::u16string> values;  // as shown
    };
    const std::vector<FormRecord>& forms() const { return forms_; }
    void showPicture(const std::u16string& caption, const platform::Surface& picture,
                     const std::vector<std::u16string>& lines) override;
    struct PictureRecord {
        std::u16string caption;
        int width = 0;
        int height = 0;
        std::vector<std::u16string> lines;
    };
    // Every picture shown (closed at once).
    const std::vector<PictureRecord>& pictures() const { return pictures_; }

    const std::vector<BoxRecord>& boxes() const { return boxes_; }
    const std::vector<FileRequest>& fileRequests() const { return fileRequests_; }
    // Every list shown: its caption and items.
    const std::vector<std::pair<std::u16string, std::vector<std::u16string>>>& lists() const {
        return lists_;
    }
    void clear();

private:
    platform::FileChoice nextFile(FileRequest request);

    std::deque<platform::BoxAnswer> boxAnswers_;
    std::deque<platform::FileChoice> fileAnswers_;
    std::vector<BoxRecord> boxes_;
    std::vector<FileRequest> fileRequests_;
    std::deque<int> itemAnswers_;
    std::deque<std::optional<std::vector<std::pair<std::u16string, std::u16string>>>> formAnswers_;
    std::vector<FormRecord> forms_;
    std::vector<PictureRecord> pictures_;
    std::vector<std::pair<std::u16string, std::vector<std::u16string>>> lists_;
};

}  // namespace marvenna::testing
