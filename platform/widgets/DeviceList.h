#pragma once
// A list to choose one item from, inside the device window: caption, the items (the arrow
// keys and the scroll bar move through them), OK and Cancel, over everything below the task
// bar. Return or a double tap chooses the current item, Escape cancels.

#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QPushButton;

namespace marvenna::platform {

class DeviceList final : public QWidget {
  public:
    DeviceList(const QString& caption, const QStringList& items);

    // Shows the list over the device window and serves events until it is answered: the
    // index chosen, or -1 (cancelled, or closed with the window).
    int run();
    // The list now up in the device window, or null (for tests and accessibility checks).
    static DeviceList* current();

    QListWidget* list() const { return list_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }
    // Ends the run with `index` (-1: cancelled).
    void answer(int index);

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
    QListWidget* list_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
    int answer_ = -1;
    bool answered_ = false;
};

}  // namespace marvenna::platform
