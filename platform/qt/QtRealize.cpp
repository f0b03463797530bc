// Builds the native window of a form from the portable properties of the form and its
// controls: geometry scaled for the screen, installed proportional faces, system colours, focus
// and tab order, click dispatch.

#include "platform/qt/Native.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

void FormWindow::keyPressEvent(QKeyEvent* Event) {
  if (Event->key() == Qt::Key_Escape && Event->modifiers() == Qt::NoModifier &&
      !Event->isAutoRepeat() && Escaped) {
    Event->accept();
    Escaped();
    return;
  }
  QWidget::keyPressEvent(Event);
}

void FormWindow::closeEvent(QCloseEvent* Event) {
  Event->accept();
  if (Closed) {
    Closed();
  }
}

namespace {

// The program's texts are UTF-8 on every system, whatever the locale.
QString Text(const std::string& Bytes) {
  return QString::fromUtf8(Bytes);
}

int Scaled(int Pixels, double Scale) {
  return static_cast<int>(std::lround(Pixels * Scale));
}

QRect ScaledRect(const TControl& Control, double Scale) {
  return {Scaled(Control.Left, Scale), Scaled(Control.Top, Scale), Scaled(Control.Width, Scale),
          Scaled(Control.Height, Scale)};
}

QPalette::ColorRole SystemRole(TColor Color) {
  switch (Color) {
  case TColor::clBtnFace:
    return QPalette::Button;
  case TColor::clWindow:
    return QPalette::Base;
  case TColor::clWindowText:
    return QPalette::WindowText;
  }
  return QPalette::Button;
}

QColor SystemColor(TColor Color) {
  return QGuiApplication::palette().color(QPalette::Active, SystemRole(Color));
}

// The faces that stand in for a face that is not installed, best first: those with the metrics
// of the usual Windows faces of the family, then other common faces of it.
constexpr const char* SansStandIns[] = {"Microsoft Sans Serif",
                                        "Arial",
                                        "Liberation Sans",
                                        "Arimo",
                                        "Helvetica",
                                        "Nimbus Sans",
                                        "Nimbus Sans L",
                                        "DejaVu Sans",
                                        "Bitstream Vera Sans",
                                        "Noto Sans",
                                        "FreeSans"};
constexpr const char* SerifStandIns[] = {
    "Times New Roman", "Liberation Serif",   "Tinos",        "Times",
    "Nimbus Roman",    "Nimbus Roman No9 L", "DejaVu Serif", "Bitstream Vera Serif",
    "Noto Serif",      "FreeSerif"};

// The face to draw Font in: the named face where it is installed, otherwise the first installed
// stand-in, otherwise the system's face for the generic family, otherwise any face for Latin
// text; always a proportional one. Fontconfig answers a face it lacks with its generic family,
// and where only a few faces are installed that can be a monospace one, in whose wide letters
// the window's texts no longer fit.
QString FaceFor(const TFont& Font) {
  const QStringList Installed = QFontDatabase::families();
  const auto Usable = [&Installed](const QString& Face) {
    return Installed.contains(Face, Qt::CaseInsensitive) && !QFontDatabase::isFixedPitch(Face);
  };
  if (const QString Named = Text(Font.Name); Usable(Named)) {
    return Named;
  }
  const bool Serif = Font.Family == TFontFamily::Serif;
  for (const char* Face : Serif ? std::span<const char* const>(SerifStandIns)
                                : std::span<const char* const>(SansStandIns)) {
    if (Usable(QString::fromLatin1(Face))) {
      return QString::fromLatin1(Face);
    }
  }
  QFont Generic(Serif ? QStringLiteral("serif") : QStringLiteral("sans-serif"));
  Generic.setStyleHint(Serif ? QFont::Serif : QFont::SansSerif);
  if (const QString System = QFontInfo(Generic).family(); Usable(System)) {
    return System;
  }
  for (const QString& Face : Installed) {
    if (!QFontDatabase::isFixedPitch(Face) &&
        QFontDatabase::writingSystems(Face).contains(QFontDatabase::Latin)) {
      return Face;
    }
  }
  return Text(Font.Name);
}

// Font's face (FaceFor) at Font's pixel height, scaled.
QFont NativeFont(const TFont& Font, double Scale) {
  QFont Native(QStringList{FaceFor(Font)});
  Native.setStyleHint(Font.Family == TFontFamily::Serif ? QFont::Serif : QFont::SansSerif);
  Native.setPixelSize(std::max(1, Scaled(Font.Height, Scale)));
  Native.setWeight(QFont::Normal);
  Native.setItalic(false);
  return Native;
}

// Background in Background, text in TextColor for the roles the widget paints with.
void SetColors(QWidget& Widget, QPalette::ColorRole BackgroundRole, TColor Background,
               TColor TextColor) {
  QPalette Palette = Widget.palette();
  for (auto Group : {QPalette::Active, QPalette::Inactive}) {
    Palette.setColor(Group, BackgroundRole, SystemColor(Background));
    Palette.setColor(Group, QPalette::WindowText, SystemColor(TextColor));
    Palette.setColor(Group, QPalette::Text, SystemColor(TextColor));
    Palette.setColor(Group, QPalette::ButtonText, SystemColor(TextColor));
  }
  Widget.setPalette(Palette);
}

Qt::ScrollBarPolicy ScrollBarPolicy(bool Shown) {
  return Shown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
}

QWidget* RealizeLabel(const TLabel& Label, QWidget& Parent) {
  auto* Widget = new QLabel(Text(Label.Caption), &Parent);
  Widget->setWordWrap(Label.WordWrap);
  Widget->setFocusPolicy(Qt::NoFocus);
  return Widget;
}

QWidget* RealizeMemo(const TMemo& Memo, QWidget& Parent) {
  auto* Widget = new QPlainTextEdit(&Parent);
  QStringList Lines;
  for (const std::string& Line : Memo.Lines) {
    Lines << Text(Line);
  }
  Widget->setPlainText(Lines.join(QLatin1Char('\n')));
  Widget->setReadOnly(Memo.ReadOnly);
  if (Memo.ReadOnly) {
    // Read-only still lets the reader select with mouse or keyboard and copy.
    Widget->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  }
  Widget->setLineWrapMode(Memo.WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  const bool Horizontal =
      Memo.ScrollBars == TScrollStyle::ssHorizontal || Memo.ScrollBars == TScrollStyle::ssBoth;
  const bool Vertical =
      Memo.ScrollBars == TScrollStyle::ssVertical || Memo.ScrollBars == TScrollStyle::ssBoth;
  Widget->setHorizontalScrollBarPolicy(ScrollBarPolicy(Horizontal));
  Widget->setVerticalScrollBarPolicy(ScrollBarPolicy(Vertical));
  // A memo never takes Tab for itself: Tab always moves on through the tab stops.
  Widget->setTabChangesFocus(true);
  return Widget;
}

QWidget* RealizeButton(TButton& Button, QWidget& Parent) {
  auto* Widget = new QPushButton(Text(Button.Caption), &Parent);
  Widget->setDefault(Button.Default);
  // Enter clicks the button that has the focus, as Space does, and no other.
  Widget->setAutoDefault(true);
  QObject::connect(Widget, &QPushButton::clicked, Widget, [&Button] { Button.Click(); });
  if (Button.Cancel) {
    auto* Escape = new QShortcut(QKeySequence(Qt::Key_Escape), &Parent);
    QObject::connect(Escape, &QShortcut::activated, Widget, [&Button] { Button.Click(); });
  }
  return Widget;
}

QWidget* RealizeControl(TControl& Control, QWidget& Parent) {
  if (auto* Label = dynamic_cast<TLabel*>(&Control)) {
    return RealizeLabel(*Label, Parent);
  }
  if (auto* Memo = dynamic_cast<TMemo*>(&Control)) {
    return RealizeMemo(*Memo, Parent);
  }
  if (auto* Button = dynamic_cast<TButton*>(&Control)) {
    return RealizeButton(*Button, Parent);
  }
  return nullptr;
}

void PlaceControl(const TControl& Control, bool AutoSize, QWidget& Widget, double Scale) {
  const QRect Rect = ScaledRect(Control, Scale);
  if (AutoSize) {
    Widget.adjustSize();
    Widget.move(Rect.topLeft());
  } else {
    Widget.setGeometry(Rect);
  }
}

void SetFocusPolicy(const TControl& Control, QWidget& Widget) {
  if (dynamic_cast<const TLabel*>(&Control) != nullptr) {
    return;
  }
  Widget.setFocusPolicy(Control.TabStop ? Qt::StrongFocus : Qt::ClickFocus);
}

double ScreenScale() {
  const QScreen* Screen = QGuiApplication::primaryScreen();
  if (Screen == nullptr) {
    return 1.0;
  }
  return std::max(1.0, Screen->logicalDotsPerInch() / 96.0);
}

} // namespace

std::unique_ptr<TNativeForm, TNativeFormDeleter> RealizeForm(TForm& Form) {
  std::unique_ptr<TNativeForm, TNativeFormDeleter> Native(new TNativeForm);
  Native->Scale = ScreenScale();
  const double Scale = Native->Scale;

  Native->Window = std::make_unique<FormWindow>();
  FormWindow& Window = *Native->Window;
  Window.setWindowTitle(Text(Form.Caption));
  Window.setAutoFillBackground(true);
  SetColors(Window, QPalette::Window, Form.Color, Form.Font.Color);
  Window.setFont(NativeFont(Form.Font, Scale));
  // Qt learns the real frame only once the window manager has framed the window: the client
  // area is the description's, and the frame comes on top.
  Window.resize(Scaled(Form.ClientWidth(), Scale), Scaled(Form.ClientHeight(), Scale));

  std::vector<std::pair<int, QWidget*>> TabStops;
  for (const auto& Component : Form.Components()) {
    auto* Control = dynamic_cast<TControl*>(Component.get());
    if (Control == nullptr) {
      continue;
    }
    QWidget* Widget = RealizeControl(*Control, Window);
    if (Widget == nullptr) {
      continue;
    }
    const TFont& Font = Control->ParentFont ? Form.Font : Control->Font;
    if (!Control->ParentFont) {
      Widget->setFont(NativeFont(Font, Scale));
    }
    const bool Memo = dynamic_cast<TMemo*>(Control) != nullptr;
    SetColors(*Widget, Memo ? QPalette::Base : QPalette::Window, Control->Color, Font.Color);
    const auto* Label = dynamic_cast<TLabel*>(Control);
    PlaceControl(*Control, Label != nullptr && Label->AutoSize, *Widget, Scale);
    SetFocusPolicy(*Control, *Widget);
    if (Control->TabStop && Control->TabOrder >= 0) {
      TabStops.emplace_back(Control->TabOrder, Widget);
    }
    Native->Widgets.emplace(Control, Widget);
  }

  std::stable_sort(TabStops.begin(), TabStops.end(),
                   [](const auto& A, const auto& B) { return A.first < B.first; });
  for (std::size_t I = 1; I < TabStops.size(); ++I) {
    QWidget::setTabOrder(TabStops[I - 1].second, TabStops[I].second);
  }
  if (!TabStops.empty()) {
    Native->FirstTabStop = TabStops.front().second;
  }
  return Native;
}
