// A bare Qt Widgets window, built like the desktop program, that bench/startup.sh measures
// the program's start against. Given an argument, the window shows it in a label: a
// window that draws any text at all loads the font machinery, which an empty one skips.

#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("kestrova bare window"));
    if (argc > 1) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(new QLabel(QString::fromLocal8Bit(argv[1])));
    }
    // The size the program's main window opens at: the window's pixels are shared memory
    // with the X server and count in the peak memory.
    window.resize(513, 302);
    window.show();
    return QApplication::exec();
}
