#pragma once

// The busy pointer of work that takes long, which drops the input made meanwhile.

#include <memory>

class QObject;

namespace kestrova::ui {

// Shows the busy pointer over the whole program while it lives, and drops the clicks, key
// presses and wheel turns made meanwhile: they were aimed at what the screen showed
// before, and replayed afterwards they would land on whatever window has come up since.
// The first input after the busy pointer is gone is the first that counts.
class BusyPointer {
public:
    BusyPointer();
    ~BusyPointer();
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    std::unique_ptr<QObject> inputDropper_;
};

// Held while a picture is drawn: a busy pointer that ends meanwhile (the archive opened for
// the drawing's values) leaves the queued events queued, since one of them could change the
// picture's input or draw the picture anew under the drawing.
class DrawingUnderWay {
public:
    DrawingUnderWay();
    ~DrawingUnderWay();
    DrawingUnderWay(const DrawingUnderWay&) = delete;
    DrawingUnderWay& operator=(const DrawingUnderWay&) = delete;
};

}  // namespace kestrova::ui
