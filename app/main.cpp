#include <QApplication>
#include <QLabel>

// Placeholder until the main window lands.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QLabel label("Device not connected!");
  label.setWindowTitle("Vorlix 4x20");
  label.setAlignment(Qt::AlignCenter);
  label.resize(600, 500);
  label.show();
  return app.exec();
}
