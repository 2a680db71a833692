/*
 * Builds a save dialog that proposes an existing folder and a name with its extension. In
 * accept(), before the base dialog checks the name, it adds the extension to a typed name that
 * lacks it. withExtension() serves both the proposed name and the typed name.
 */
#include "platform/SavePanel.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>

namespace platform {

QString withExtension(const QString& name, const QString& extension)
{
    // Only the final path part is checked: with extension "pdf", "plans/a.PDF" stays as it is and
    // "plans/a" becomes "plans/a.pdf".
    const QString fileName = QFileInfo(name).fileName();
    if (fileName.isEmpty() || extension.isEmpty())
        return name;
    const QString suffix = QLatin1Char('.') + extension;
    return fileName.endsWith(suffix, Qt::CaseInsensitive) ? name : name + suffix;
}

QString proposedSaveFolder()
{
    for (const QString& carpeta :
         {QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation), QDir::homePath()}) {
        if (!carpeta.isEmpty() && QFileInfo(carpeta).isDir())
            return QDir(carpeta).absolutePath();
    }
    return QDir::rootPath();
}

SavePanel::SavePanel(QWidget* parent, const QString& title, const QString& extension, const QString& proposedName)
    : QFileDialog(parent, title), extension_(extension)
{
    // The typed name is mended in accept(), which a native panel never calls.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setDefaultSuffix(extension);
    const QFileInfo propuesto(proposedName);
    // A proposed name with no slash always opens in proposedSaveFolder().
    const bool conCarpeta = proposedName.contains(QLatin1Char('/')) && QFileInfo(propuesto.absolutePath()).isDir();
    setDirectory(conCarpeta ? propuesto.absolutePath() : proposedSaveFolder());
    selectFile(withExtension(propuesto.fileName(), extension));
}

void SavePanel::accept()
{
    // When no field has that object name, the typed text reaches QFileDialog::accept() unchanged.
    if (auto* campo = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        const QString escrito = campo->text();
        // A folder's name typed to go into it stays as it is.
        if (!escrito.isEmpty() && escrito != QStringLiteral("..") && !QFileInfo(QDir(directory()), escrito).isDir())
            campo->setText(withExtension(escrito, extension_));
    }
    QFileDialog::accept();
}

}  // namespace platform
