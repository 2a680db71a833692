#pragma once

#include <QString>
#include <QWidget>

#include <optional>

class QVBoxLayout;

namespace quelva {

// The frame every sidebar card shares: an optional upper-case title over a divider, then the
// content, on a rounded dark-grey panel.
//
// A rebuilt content keeps the keyboard where the user left it: on the new copy of the control
// used, or on what took its place. A widget of the content names the control whose place it
// takes with the property kRelevoDe (the new analysis's header takes the place of "Nueva
// detección" once the run is over). Until one does, the card itself holds the focus and shows it.
class TarjetaSeccion : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* kRelevoDe = "relevoDe";

    TarjetaSeccion(const std::optional<QString>& titulo, QWidget* contenido, QWidget* parent = nullptr);

    const std::optional<QString>& titulo() const { return titulo_; }
    QWidget* contenido() const { return contenido_; }
    // Puts `contenido` where the current content is. The old one may hold the control whose
    // action is running: it leaves the card now and is deleted later.
    void cambiarContenido(QWidget* contenido);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::optional<QString> titulo_;
    QString lugar_;  // the name of the control gone from the content while the card holds its focus
    QWidget* contenido_;
    QVBoxLayout* envoltura_ = nullptr;
};

// The brand row pinned above the sidebar's cards.
class CabeceraMarca : public QWidget {
    Q_OBJECT
public:
    explicit CabeceraMarca(QWidget* parent = nullptr);
};

}  // namespace quelva
