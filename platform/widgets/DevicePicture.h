#pragma once
// A picture with lines of text below it inside the device window (a track's elevation
// profile and its figures): caption, picture, texts and OK, over everything below the task
// bar. Return, Escape and OK close it.

#include <QImage>
#include <QString>
#include <QStringList>
#include <QWidget>

class QPushButton;

namespace marvenna::platform {

class DevicePicture final : public QWidget {
  public:
    DevicePicture(const QString& caption, const QImage& picture, const QStringList& lines);

    // Shows it over the device window and serves events until it is closed.
    void run();
    // The picture now up in the device window, or null (for tests and accessibility checks).
    static DevicePicture* current();

    QPushButton* okButton() const { return ok_; }
    void close() { answered_ = true; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

  private:
    QString caption_;
    QPushButton* ok_ = nullptr;
    bool answered_ = false;
};

}  // namespace marvenna::platform
