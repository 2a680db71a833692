#pragma once

#include "clash/Interferencia.h"
#include "platform/PaintedItems.h"

#include <QWidget>

#include <functional>

namespace quelva {

// The header of an analysis in the "Interferencias" card, painted in one widget (a project
// brings dozens of analyses): the open/closed arrow, the analysis's name, its open and resolved
// counts (each shown from one up) and its tolerance. A click, or Space or Enter once Tab has
// reached it, opens or closes the section; for assistive tools it is one expandable button.
class CabeceraAnalisis : public QWidget, public platform::PaintedItems {
    Q_OBJECT
public:
    CabeceraAnalisis(const AnalisisInterferencias& analisis, bool expandido, QWidget* parent = nullptr);

    std::function<void()> alPulsar;

    const QString& nombre() const { return nombre_; }
    long long abiertos() const { return abiertos_; }
    long long resueltos() const { return resueltos_; }
    // The texts shown, left to right and top to bottom: the name, the counts shown, the tolerance.
    QStringList textosMostrados() const;
    // Where the name is drawn; the help gives it whole when it is cut.
    QRect rectNombre() const;
    QString ayudaEn(QPoint p) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    int itemCount() const override { return 1; }
    Item item(int index) const override;
    int focusedItem() const override { return hasFocus() ? 0 : -1; }
    void pressItem(int) override { pulsar(); }
    QStringList focusKeys() const override { return {clave()}; }
    bool focusItemByKey(const QString& key) override { return key == clave(); }
    QAccessible::Role containerRole() const override { return QAccessible::Grouping; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    QFont fuenteNombre() const;
    QFont fuenteDetalle() const;
    int altoNombre() const;
    int altoDetalle() const;
    // The width of the second line: the counts shown and the tolerance.
    int anchoDetalle() const;
    void pulsar();
    QString clave() const { return id_.toString(QUuid::WithoutBraces); }

    QUuid id_;
    QString nombre_;
    QString tolerancia_;
    long long abiertos_ = 0;
    long long resueltos_ = 0;
    bool expandido_ = false;
};

}  // namespace quelva
