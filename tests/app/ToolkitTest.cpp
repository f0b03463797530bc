// The toolkit's Qt backend: click dispatch with the class library's handling of exceptions,
// the message boxes, and the event loop that the main form's closing ends.

#include "ModalBoxes.h"

#include "platform/Ui.h"
#include "platform/qt/QtUi.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTimer>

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
