// The toolkit's Qt backend: click dispatch with the class library's handling of exceptions,
// the message boxes, and the event loop that the main form's closing ends.

#include "LongestBoxes.h"
#include "ModalBoxes.h"

#include "platform/Ui.h"
#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <cstdlib>
#include <new>

namespace {

// A form of its own with one button, under an application object of its own.
class ButtonForm : public TForm {
public:
  explicit ButtonForm(TComponent* Owner) : TForm(Owner) {
    Width = 300;
    Height = 200;
    Caption = "Toolkit";
    Button = CreateOwned<TButton>();
    Button->Left = 10;
    Button->Top = 10;
    Button->Width = 75;
    Button->Height = 25;
    Button->Caption = "Press";
    Button->TabOrder = 0;
  }
  TButton* Button;
};

class OwnApplication {
public:
  OwnApplication() : Saved(Application) {
    Application = &App;
    App.Initialize();
    App.CreateForm(Form);
  }
  ~OwnApplication() { Application = Saved; }

  TApplication App;
  TApplication* Saved;
  ButtonForm* Form = nullptr;
};

QPushButton* ButtonOf(const ButtonForm& Form) {
  return qobject_cast<QPushButton*>(QtWidget(*Form.Button));
}

} // namespace

class ToolkitTest : public QObject {
  Q_OBJECT

private slots:
  void exceptionFromAClickIsShownAndTheLoopGoesOn_data();
  void exceptionFromAClickIsShownAndTheLoopGoesOn();
  void messageBoxesAreModalWithOkOnly();
  void questionBoxSaysWhichButtonAnswered_data();
  void questionBoxSaysWhichButtonAnswered();
  void theLongestBoxesFitTheScreen();
  void onlyTheMainFormEndsRun();
  void closeOfAHiddenFormDoesNothing();
};

void ToolkitTest::exceptionFromAClickIsShownAndTheLoopGoesOn_data() {
  QTest::addColumn<int>("kind");
  QTest::addColumn<QString>("message");
  QTest::newRow("Exception") << 0 << "Stopped on purpose";
  QTest::newRow("std::bad_alloc") << 1 << QString::fromLatin1(std::bad_alloc().what());
}

void ToolkitTest::exceptionFromAClickIsShownAndTheLoopGoesOn() {
  QFETCH(int, kind);
  QFETCH(QString, message);
  OwnApplication Own;
  int Clicks = 0;
  Own.Form->Button->OnClick = [&Clicks, kind](TObject*) {
    ++Clicks;
    if (kind == 0) {
      throw Exception("Stopped on purpose");
    }
    throw std::bad_alloc();
  };
  ModalBoxes Boxes;
  bool StillOpenAfterBoth = false;
  QTimer::singleShot(0, [&] {
    QPushButton* Button = ButtonOf(*Own.Form);
    QTest::mouseClick(Button, Qt::LeftButton);
    QTest::mouseClick(Button, Qt::LeftButton);
    StillOpenAfterBoth = Own.Form->Visible();
    Own.Form->Close();
  });
  QTimer Watchdog;
  QObject::connect(&Watchdog, &QTimer::timeout, [&] { Own.Form->Close(); });
  Watchdog.start(20000);
  Application->Run();
  QVERIFY(Watchdog.isActive());
  QCOMPARE(Clicks, 2);
  QVERIFY(StillOpenAfterBoth);
  QCOMPARE(Boxes.Shown().size(), std::size_t{2});
  for (const ShownBox& Box : Boxes.Shown()) {
    QCOMPARE(Box.Text, message);
    QCOMPARE(Box.Icon, QMessageBox::Critical);
    QCOMPARE(Box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(Box.Modal);
  }
}

void ToolkitTest::messageBoxesAreModalWithOkOnly() {
  OwnApplication Own;
  Own.Form->Show();
  ModalBoxes Boxes;
  QCOMPARE(Application->MessageBox("Text of the error", "Its caption", mbIconError | mbOk), idOk);
  QCOMPARE(Application->MessageBox("Plain text", "Plain caption", mbOk), idOk);
  ShowMessage("A message");
  const auto& Shown = Boxes.Shown();
  QCOMPARE(Shown.size(), std::size_t{3});
  QCOMPARE(Shown[0].Text, QStringLiteral("Text of the error"));
  QCOMPARE(Shown[0].Title, QStringLiteral("Its caption"));
  QCOMPARE(Shown[0].Icon, QMessageBox::Critical);
  QCOMPARE(Shown[1].Title, QStringLiteral("Plain caption"));
  QCOMPARE(Shown[1].Icon, QMessageBox::NoIcon);
  QCOMPARE(Shown[2].Text, QStringLiteral("A message"));
  QCOMPARE(Shown[2].Icon, QMessageBox::NoIcon);
  QCOMPARE(Shown[2].Title, QCoreApplication::applicationName());
  for (const ShownBox& Box : Shown) {
    QCOMPARE(Box.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(Box.Modal);
  }
  // A text is shown as it is, never as markup.
  Application->MessageBox("<b>not bold</b>", "Error", mbIconError);
  QCOMPARE(Boxes.Shown().back().Text, QStringLiteral("<b>not bold</b>"));
}

// Every box of a run, however much it has to say, stands on the screen with its OK button, so
// that the player can read it and dismiss it. tests/app/CMakeLists.txt runs this also on a
// small screen (QUILMARCH_EXPECTED_SCREEN says which).
void ToolkitTest::questionBoxSaysWhichButtonAnswered_data() {
  QTest::addColumn<int>("Button");
  QTest::addColumn<int>("Answer");
  QTest::newRow("Yes") << int(QMessageBox::Yes) << idYes;
  QTest::newRow("No") << int(QMessageBox::No) << idNo;
  QTest::newRow("Escape") << int(QMessageBox::NoButton) << idNo;
}

void ToolkitTest::questionBoxSaysWhichButtonAnswered() {
  QFETCH(int, Button);
  QFETCH(int, Answer);
  OwnApplication Own;
  Own.Form->Show();
  ModalBoxes Boxes;
  Boxes.AnswerWith(static_cast<QMessageBox::StandardButton>(Button));
  QCOMPARE(Application->MessageBox("Put it back?", "Quilmarch", mbYesNo | mbIconQuestion), Answer);
  const auto& Shown = Boxes.Shown();
  QCOMPARE(Shown.size(), std::size_t{1});
  QCOMPARE(Shown[0].Text, QStringLiteral("Put it back?"));
  QCOMPARE(Shown[0].Title, QStringLiteral("Quilmarch"));
  QCOMPARE(Shown[0].Icon, QMessageBox::Question);
  QCOMPARE(Shown[0].Buttons, QMessageBox::Yes | QMessageBox::No);
  QVERIFY(Shown[0].Modal);
}

void ToolkitTest::theLongestBoxesFitTheScreen() {
  OwnApplication Own;
  Own.Form->Show();
  const QRect Screen = QGuiApplication::primaryScreen()->geometry();
  if (const char* Expected = std::getenv("QUILMARCH_EXPECTED_SCREEN")) {
    QCOMPARE(QStringLiteral("%1x%2").arg(Screen.width()).arg(Screen.height()),
             QString::fromLatin1(Expected));
  }
  ModalBoxes Boxes;
  const std::vector<LongBox> Texts = LongestBoxes();
  for (const LongBox& Each : Texts) {
    Application->MessageBox(Each.text, "Error", mbIconError);
    ShowMessage(Each.text);
  }
  QCOMPARE(Boxes.Shown().size(), 2 * Texts.size());
  for (std::size_t I = 0; I < Boxes.Shown().size(); ++I) {
    const ShownBox& Box = Boxes.Shown()[I];
    const LongBox& Each = Texts[I / 2];
    const QString Where = QStringLiteral("%1 (%2): box at %3,%4 %5x%6, OK at %7,%8 on %9x%10")
                              .arg(QString::fromStdString(Each.name))
                              .arg(I % 2 == 0 ? "error box" : "plain message")
                              .arg(Box.Frame.x())
                              .arg(Box.Frame.y())
                              .arg(Box.Frame.width())
                              .arg(Box.Frame.height())
                              .arg(Box.Ok.x())
                              .arg(Box.Ok.y())
                              .arg(Box.Screen.width())
                              .arg(Box.Screen.height());
    QCOMPARE(Box.Displayed, QString::fromStdString(Each.text)); // all of it, nothing cut
    QVERIFY2(!Box.Ok.isEmpty(), qPrintable(Where));
    QVERIFY2(Box.Screen.contains(Box.Frame), qPrintable(Where));
    QVERIFY2(Box.Screen.contains(Box.Ok), qPrintable(Where));
  }
}

void ToolkitTest::onlyTheMainFormEndsRun() {
  OwnApplication Own;
  ButtonForm* Second = nullptr;
  Application->CreateForm(Second);
  QCOMPARE(Application->MainForm(), static_cast<TForm*>(Own.Form));
  bool MainOpenAfterSecondClosed = false;
  QTimer::singleShot(0, [&] {
    Second->Show();
    Second->Close();
    QTest::qWait(20);
    MainOpenAfterSecondClosed = Own.Form->Visible();
    Own.Form->Close();
  });
  QTimer Watchdog;
  QObject::connect(&Watchdog, &QTimer::timeout, [&] { Own.Form->Close(); });
  Watchdog.start(20000);
  Application->Run();
  QVERIFY(Watchdog.isActive());
  QVERIFY(MainOpenAfterSecondClosed);
  QVERIFY(!Second->Visible());
}

void ToolkitTest::closeOfAHiddenFormDoesNothing() {
  OwnApplication Own;
  Own.Form->Close(); // never shown: no native window is made for it
  QCOMPARE(QtWidget(*Own.Form), nullptr);
  QVERIFY(!Own.Form->Visible());
}

QTEST_MAIN(ToolkitTest)
#include "ToolkitTest.moc"
