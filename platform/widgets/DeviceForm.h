#pragma once
// A form of named text fields inside the device window: caption, one row a field (its name
// and an edit), OK and Cancel, over everything below the task bar. Return takes the form (on
// Cancel: cancels), Escape cancels; Tab and the arrow keys move between the fields.

#include <QString>
#include <QStringList>
#include <QWidget>
#include <vector>

class QLineEdit;
class QPushButton;

namespace marvenna::platform {

class DeviceForm final : public QWidget {
  public:
    // `names` and `values` of the same length: one row each.
    DeviceForm(const QString& caption, const QStringList& names, const QStringList& values);

    // Shows the form over the device window and serves events until it is answered: true
    // with the edited values in values(), false when cancelled or closed with the window.
    bool run();
    QStringList values() const;
    // The form now up in the device window, or null (for tests and accessibility checks).
    static DeviceForm* current();

    QLineEdit* field(int row) const { return fields_.at(static_cast<size_t>(row)); }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Ends the run, taken (true) or cancelled.
    void answer(bool taken);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
    std::vector<QLineEdit*> fields_;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    bool taken_ = false;
    bool answered_ = false;
};

}  // namespace marvenna::platform
