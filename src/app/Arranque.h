#pragma once

class QApplication;

namespace quelva {

// What the program sets up before its main window: numbers, look, translations and the
// timeline's sheets and CSV roads. Benchmarks that drive the real window start the same way.
void prepararAplicacion(QApplication& app);

}  // namespace quelva
