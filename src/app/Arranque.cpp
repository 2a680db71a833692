#include "app/Arranque.h"

#include "app/TemaVisual.h"
#include "app/TraduccionesQt.h"
#include "platform/NumberFormat.h"
#include "platform/Queues.h"
#include "platform/WorkFolder.h"
#include "timeline/csv/ui/IntercambioCSV.h"
#include "timeline/detector/ui/DetectorAWPView.h"
#include "timeline/editor/ui/EditorPaqueteView.h"
#include "timeline/impresion/RegistroImpresion.h"

#include <QApplication>

namespace quelva {

void prepararAplicacion(QApplication& app)
{
    QApplication::setApplicationName(QStringLiteral("QUELVA"));
    // Qt took the numeric locale from the environment; numbers are written with a full stop.
    platform::pinNumericLocale();
    aplicarTemaVisual(app);
    // Reports opened in other applications are kept a week.
    platform::BackgroundQueue::post([] { platform::removeOldReports(); });
    instalarTraduccionesQt(app);
    registrarEditorPaquete();
    // The timeline window finds its CSV roads and the detector here.
    registrarIntercambioCSV();
    registrarDetectorAWP();
    registrarImpresionTimeLiner();
}

}  // namespace quelva
