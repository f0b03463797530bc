// The main window on Qt's offscreen platform: its fixed description, focus and keyboard, the
// read-only note, and what "Yes", "No" and the frame's close button do to a game folder.

#include "ExhaustedMemory.h"
#include "Fixtures.h"
#include "Installation.h"
#include "ModalBoxes.h"
#include "RunLog.h"
#include "WindowFixture.h"

#include "Model.h"
#include "app/Note.h"
#include "app/Program.h"

#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

#include <QTextBlock>
#include <QWindow>
#include <ctime>

namespace fs = std::filesystem;

namespace {

TControl* ControlNamed(const QString& Name) {
  if (Name == "Label1")
    return MainForm->Label1;
  if (Name == "Label2")
    return MainForm->Label2;
  if (Name == "Memo1")
    return MainForm->Memo1;
  if (Name == "Proceed")
    return MainForm->Proceed;
  if (Name == "Close")
    return MainForm->Close;
  return nullptr;
}

QWidget* Window() {
  return WindowFixture::Widget(MainForm);
}
QPushButton* Yes() {
  return qobject_cast<QPushButton*>(WindowFixture::Widget(MainForm->Proceed));
}
QPushButton* No() {
  return qobject_cast<QPushButton*>(WindowFixture::Widget(MainForm->Close));
}
QPlainTextEdit* Note() {
  return qobject_cast<QPlainTextEdit*>(WindowFixture::Widget(MainForm->Memo1));
}

bool ShowAndActivate() {
  MainForm->Show();
  return QTest::qWaitForWindowActive(Window());
}

// Everything a user can see of the window, to tell that a failed run left it unchanged.
QStringList Appearance() {
  QStringList Seen{Window()->windowTitle(), QString::number(Window()->isVisible())};
  // Where the keyboard is: after a box the window must wait as it did before.
  const QWidget* Focused = QApplication::focusWidget();
  Seen << QStringLiteral("focus %1")
              .arg(Focused != nullptr ? Focused->metaObject()->className() : "nowhere");
  if (auto* Button = qobject_cast<const QPushButton*>(Focused))
    Seen << Button->text();
  for (QWidget* Child : Window()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    QString Text;
    if (auto* Label = qobject_cast<QLabel*>(Child))
      Text = Label->text();
    if (auto* Button = qobject_cast<QPushButton*>(Child))
      Text = Button->text();
    if (auto* Memo = qobject_cast<QPlainTextEdit*>(Child))
      Text = Memo->toPlainText();
    const QRect G = Child->geometry();
    Seen << QStringLiteral("%1 %2,%3 %4x%5 %6 %7")
                .arg(Child->metaObject()->className())
                .arg(G.x())
                .arg(G.y())
                .arg(G.width())
                .arg(G.height())
                .arg(Child->isVisible())
                .arg(Text);
  }
  return Seen;
}

// The clock as the window's run seeds from it.
std::uint32_t Now() {
  return static_cast<std::uint32_t>(std::time(nullptr));
}

QString Joined(const std::vector<std::string>& Problems) {
  QStringList Each;
  for (const std::string& Problem : Problems)
    Each << QString::fromStdString(Problem);
  return Each.join(QStringLiteral("; "));
}

} // namespace

class MainWindowTest : public QObject {
  Q_OBJECT

private slots:
  void controlsFollowTheDescription_data();
  void controlsFollowTheDescription();
  void windowFollowsTheDescription();
  void textsAreInInstalledProportionalFaces_data();
  void textsAreInInstalledProportionalFaces();
  void opensCentredOnTheDesktop();
  void noteHasTwentyOneLinesThatAllFit();
  void yesHasTheFocusAndTabMovesBetweenTheButtonsOnly();
  void noteRefusesChangesButAllowsCopying();
  void enterActsOnlyOnTheFocusedButton();
  void escapeThatClosesABoxLeavesTheWindowOpen();
  void closingTouchesNoFile_data();
  void closingTouchesNoFile();
  void missingDataFileKeepsTheWindowAndYesRunsAgain_data();
  void missingDataFileKeepsTheWindowAndYesRunsAgain();
  void completedRunClosesTheWindow();
  void restoreAsksFirst_data();
  void restoreAsksFirst();
  void seededRunMakesTheBytesOfTheCommandLinesRun_data();
  void seededRunMakesTheBytesOfTheCommandLinesRun();
  void exceptionInARunIsShownAndTheWindowStays();
  void layoutScalesWithTheScreen();
};

void MainWindowTest::controlsFollowTheDescription_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QRect>("rect");
  QTest::addColumn<QString>("text");
  QTest::addColumn<bool>("sizesToText");
  QTest::newRow("Label1") << "Label1" << QRect(8, 8, 163, 31) << "Read this note:" << true;
  QTest::newRow("Label2") << "Label2" << QRect(104, 360, 345, 31)
                          << "Do you really want to proceed?" << true;
  QTest::newRow("Memo1") << "Memo1" << QRect(8, 48, 529, 297) << "" << false;
  QTest::newRow("Proceed") << "Proceed" << QRect(184, 400, 75, 25) << "Yes" << false;
  QTest::newRow("Close") << "Close" << QRect(272, 400, 75, 25) << "No" << false;
}

void MainWindowTest::controlsFollowTheDescription() {
  QFETCH(QString, name);
  QFETCH(QRect, rect);
  QFETCH(QString, text);
  QFETCH(bool, sizesToText);
  WindowFixture Fixture;
  QVERIFY(ShowAndActivate());
  QWidget* Widget = WindowFixture::Widget(ControlNamed(name));
  QVERIFY(Widget != nullptr);
  QCOMPARE(Widget->parentWidget(), Window());
  QCOMPARE(Widget->pos(), rect.topLeft());
  if (sizesToText) {
    auto* Label = qobject_cast<QLabel*>(Widget);
    QVERIFY(Label != nullptr);
    QCOMPARE(Label->text(), text);
    QCOMPARE(Widget->size(), Widget->sizeHint());
    QVERIFY(Label->fontMetrics().horizontalAdvance(text) <= Widget->width());
  } else {
    QCOMPARE(Widget->geometry(), rect);
  }
  if (auto* Button = qobject_cast<QPushButton*>(Widget)) {
    QCOMPARE(Button->text(), text);
    // No default button: only the focused one is drawn as the one Enter presses.
    QCOMPARE(Button->isDefault(), Button->hasFocus());
  }
  // Every control lies within x 8 to 537 and y 8 to 425 of the client area, which holds them.
  const QRect Placed = Widget->geometry();
  QVERIFY2(QRect(8, 8, 530, 418).contains(Placed), qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                                                  .arg(name)
                                                                  .arg(Placed.x())
                                                                  .arg(Placed.y())
                                                                  .arg(Placed.width())
                                                                  .arg(Placed.height())));
  QVERIFY(Window()->rect().contains(Placed));
}

void MainWindowTest::windowFollowsTheDescription() {
  WindowFixture Fixture;
  QCOMPARE(Window(), nullptr); // created hidden, realized when shown
  QVERIFY(!MainForm->Visible());
  QVERIFY(ShowAndActivate());
  QCOMPARE(Window()->windowTitle(), QStringLiteral("Quilmarch for \"Call To Power II\""));
  // The outer 554 by 463 less the frame the description was made with.
  QCOMPARE(Window()->size(), QSize(546, 436));
  QCOMPARE(Window()->palette().color(QPalette::Window),
           QGuiApplication::palette().color(QPalette::Button));
  QVERIFY(Window()->autoFillBackground());
  QVERIFY(!Window()->windowIcon().isNull());

  // Fonts: the window's face at 11 pixels for the note and the buttons, a serif face at 27
  // pixels for the two labels, regular weight, in the window-text colour.
  const QColor TextColor = QGuiApplication::palette().color(QPalette::WindowText);
  for (QWidget* Widget :
       {static_cast<QWidget*>(Note()), static_cast<QWidget*>(Yes()), static_cast<QWidget*>(No())}) {
    QCOMPARE(QFontInfo(Widget->font()).pixelSize(), 11);
    QCOMPARE(Widget->font().weight(), QFont::Normal);
    QCOMPARE(Widget->font().styleHint(), QFont::SansSerif);
  }
  for (const TControl* Control :
       {static_cast<TControl*>(MainForm->Label1), static_cast<TControl*>(MainForm->Label2)}) {
    QWidget* Label = WindowFixture::Widget(Control);
    QCOMPARE(QFontInfo(Label->font()).pixelSize(), 27);
    QCOMPARE(Label->font().styleHint(), QFont::Serif);
    QVERIFY(QFontInfo(Label->font()).family() != QFontInfo(Note()->font()).family());
    QCOMPARE(Label->palette().color(QPalette::WindowText), TextColor);
  }

  // An ordinary resizable window whose controls stay where they are.
  QCOMPARE(Window()->minimumSize(), QSize(0, 0));
  QCOMPARE(Window()->maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
  const QStringList Placed = Appearance();
  Window()->resize(300, 200);
  QCOMPARE(Appearance(), Placed);
}

// The build runs these tests once per set of fonts, each set alone on the system, and names the
// faces that set must give in QUILMARCH_SANS_FACE and QUILMARCH_SERIF_FACE. By hand, with the
// system's fonts, they check only that the faces are installed and proportional.
void MainWindowTest::textsAreInInstalledProportionalFaces_data() {
  QTest::addColumn<QString>("name");
  QTest::addColumn<QString>("expectedFace");
  const QString Sans = qEnvironmentVariable("QUILMARCH_SANS_FACE");
  const QString Serif = qEnvironmentVariable("QUILMARCH_SERIF_FACE");
  QTest::newRow("Label1") << "Label1" << Serif;
  QTest::newRow("Label2") << "Label2" << Serif;
  QTest::newRow("Memo1") << "Memo1" << Sans;
  QTest::newRow("Proceed") << "Proceed" << Sans;
  QTest::newRow("Close") << "Close" << Sans;
}

void MainWindowTest::textsAreInInstalledProportionalFaces() {
  QFETCH(QString, name);
  QFETCH(QString, expectedFace);
  WindowFixture Fixture;
  QVERIFY(ShowAndActivate());
  const QFont Font = WindowFixture::Widget(ControlNamed(name))->font();
  const QString Face = QFontInfo(Font).family();
  QVERIFY2(QFontDatabase::families().contains(Face),
           qPrintable(QStringLiteral("%1 is drawn in %2, which is not installed").arg(name, Face)));
  // Fontconfig's answer for a missing face can be a monospace one: never take it.
  QVERIFY2(!QFontInfo(Font).fixedPitch() && !QFontDatabase::isFixedPitch(Face),
           qPrintable(QStringLiteral("%1 is drawn in the monospace face %2").arg(name, Face)));
  const QFontMetrics Metrics(Font);
  QVERIFY2(Metrics.horizontalAdvance(QLatin1Char('i')) <
               Metrics.horizontalAdvance(QLatin1Char('W')),
           qPrintable(QStringLiteral("%1's face %2 gives 'i' and 'W' one width").arg(name, Face)));
  if (!expectedFace.isEmpty()) {
    QCOMPARE(Face, expectedFace);
  }
}

void MainWindowTest::opensCentredOnTheDesktop() {
  WindowFixture Fixture;
  QCOMPARE(MainForm->Left, 192); // the stored position, which the centring overrides
  QVERIFY(ShowAndActivate());
  const QRect Desktop = QGuiApplication::primaryScreen()->availableGeometry();
  const QPoint Offset = Window()->frameGeometry().center() - Desktop.center();
  QVERIFY2(Offset.manhattanLength() <= 2,
           qPrintable(QStringLiteral("off by %1,%2").arg(Offset.x()).arg(Offset.y())));
}

void MainWindowTest::noteHasTwentyOneLinesThatAllFit() {
  WindowFixture Fixture;
  QVERIFY(ShowAndActivate());
  QPlainTextEdit* Memo = Note();
  QCOMPARE(Memo->blockCount(), 21);
  const std::vector<std::string> Expected = NoteLines();
  QCOMPARE(Expected.size(), std::size_t{21});
  QCOMPARE(Expected.front(), std::string("Quilmarch for \"Call To Power II\""));
  // What a run changes and how to undo it, as the Linux program says it.
  const std::vector<std::string> Changes = {
      "Run Quilmarch in your Call To Power II root directory. It changes these files:",
      "'ctp2_data \\ default \\ gamedata \\ civilisation.txt'",
      "'ctp2_data \\ default \\ aidata \\ personalities.txt'",
      "'gl_str.txt' of every language, in 'ctp2_data' and in 'Scenarios'",
      "",
      "1. Program creates set of random personalities.",
      "2. File 'personalities.txt' gets the new set; the game's own personalities stay.",
      "3. \"CIV_PERSONALITY\" items in file 'civilisation.txt' are changed by new ones.",
      "4. \"PERSONALITY_..._DESCRIPTION\" strings are added to every 'gl_str.txt'.",
      "'quilmarch-backup' keeps the game's original files: copy them back to undo."};
  QVERIFY(std::equal(Changes.begin(), Changes.end(), Expected.begin() + 7));
  const std::vector<int> Empty = {2, 5, 7, 12, 18, 20};
  QTextBlock Block = Memo->document()->firstBlock();
  for (int Line = 1; Line <= 21; ++Line, Block = Block.next()) {
    const bool ShouldBeEmpty = std::find(Empty.begin(), Empty.end(), Line) != Empty.end();
    QCOMPARE(Block.text().isEmpty(), ShouldBeEmpty);
    QCOMPARE(Block.text(), QString::fromStdString(Expected[Line - 1]));
    QVERIFY2(Block.layout()->lineCount() == 1,
             qPrintable(QStringLiteral("line %1 wraps").arg(Line)));
  }
  QCOMPARE(Memo->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(Memo->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
  QCOMPARE(Memo->lineWrapMode(), QPlainTextEdit::WidgetWidth);
  QCOMPARE(Memo->verticalScrollBar()->maximum(), 0);
  QTextCursor Last(Memo->document()->lastBlock());
  QVERIFY(Memo->cursorRect(Last).bottom() < Memo->viewport()->height());
}

void MainWindowTest::yesHasTheFocusAndTabMovesBetweenTheButtonsOnly() {
  WindowFixture Fixture;
  QVERIFY(ShowAndActivate());
  QCOMPARE(QApplication::focusWidget(), Yes());
  const std::vector<QWidget*> Forward = {No(), Yes(), No(), Yes()};
  for (QWidget* Next : Forward) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Next);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  QCOMPARE(QApplication::focusWidget(), No());
  // Even from the note, which a click can focus, Tab goes on to a button.
  QTest::mouseClick(Note()->viewport(), Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), Note());
  QTest::keyClick(Note(), Qt::Key_Tab);
  QVERIFY(QApplication::focusWidget() == Yes() || QApplication::focusWidget() == No());
}

void MainWindowTest::noteRefusesChangesButAllowsCopying() {
  WindowFixture Fixture;
  QVERIFY(ShowAndActivate());
  QPlainTextEdit* Memo = Note();
  const QString Original = Memo->toPlainText();
  QTest::mouseClick(Memo->viewport(), Qt::LeftButton);
  QCOMPARE(QApplication::focusWidget(), Memo);

  QTest::keyClicks(Memo, QStringLiteral("typed"));
  QTest::keyClick(Memo, Qt::Key_Return);
  QTest::keyClick(Memo, Qt::Key_Backspace);
  QTest::keyClick(Memo, Qt::Key_Delete);
  QApplication::clipboard()->setText(QStringLiteral("pasted"));
  QTest::keyClick(Memo, Qt::Key_V, Qt::ControlModifier);
  QTest::keyClick(Memo, Qt::Key_Insert, Qt::ShiftModifier);
  QTest::keyClick(Memo, Qt::Key_X, Qt::ControlModifier);
  Memo->paste();
  QCOMPARE(Memo->toPlainText(), Original);
  QVERIFY(Memo->isReadOnly());

  QTest::keyClick(Memo, Qt::Key_A, Qt::ControlModifier);
  QTest::keyClick(Memo, Qt::Key_C, Qt::ControlModifier);
  QCOMPARE(QApplication::clipboard()->text(), Original);
  QCOMPARE(Memo->toPlainText(), Original);
}

void MainWindowTest::enterActsOnlyOnTheFocusedButton() {
  WindowFixture Fixture;
  QVERIFY(ShowAndActivate());
  ModalBoxes Boxes;
  // Enter in the note clicks no default button; Escape held down from elsewhere repeats into
  // the window without closing it.
  QTest::mouseClick(Note()->viewport(), Qt::LeftButton);
  QTest::keyClick(Note(), Qt::Key_Return);
  QTest::keyClick(Note(), Qt::Key_Enter);
  QKeyEvent Repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(Note(), &Repeat);
  QVERIFY(MainForm->Visible());
  QVERIFY(Boxes.Shown().empty());
  QVERIFY(Fixture.Unchanged().empty());
  // Enter on the focused "No" clicks it.
  No()->setFocus();
  QTest::keyClick(No(), Qt::Key_Return);
  QVERIFY(!MainForm->Visible());
  QVERIFY(Fixture.Unchanged().empty());
}

void MainWindowTest::escapeThatClosesABoxLeavesTheWindowOpen() {
  WindowFixture Fixture;
  fs::remove(Fixture.Game() / installation::CivilisationPath);
  QVERIFY(ShowAndActivate());
  {
    ModalBoxes Boxes(ModalBoxes::Dismiss::Escape);
    QTest::mouseClick(Yes(), Qt::LeftButton);
    QCOMPARE(Boxes.Shown().size(), std::size_t{1});
  }
  // The box took the press; the key, still held, repeats into the window.
  QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == Yes(), 5000);
  QKeyEvent Repeat(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, QString(), true);
  QApplication::sendEvent(Yes(), &Repeat);
  QVERIFY(MainForm->Visible());
  // A new press is "No".
  QTest::keyClick(Yes(), Qt::Key_Escape);
  QVERIFY(!MainForm->Visible());
  QCOMPARE(Fixture.Unchanged().size(), std::size_t{1}); // the file removed above, no other
}

void MainWindowTest::closingTouchesNoFile_data() {
  QTest::addColumn<int>("way");
  QTest::newRow("No clicked") << 0;
  QTest::newRow("No by the keyboard") << 1;
  QTest::newRow("the frame's close button") << 2;
  QTest::newRow("Escape on Yes") << 3;
  QTest::newRow("Escape in the note") << 4;
}

void MainWindowTest::closingTouchesNoFile() {
  QFETCH(int, way);
  WindowFixture Fixture;
  ModalBoxes Boxes;
  const bool Closed = WindowFixture::RunWith([way] {
    if (way == 0) {
      QTest::mouseClick(No(), Qt::LeftButton);
    } else if (way == 1) {
      QTest::keyClick(Yes(), Qt::Key_Tab);
      QTest::keyClick(No(), Qt::Key_Space);
    } else if (way == 2) {
      // What the platform does when the window manager asks the window to close.
      Window()->windowHandle()->close();
    } else if (way == 3) {
      QTest::keyClick(Yes(), Qt::Key_Escape);
    } else {
      QTest::mouseClick(Note()->viewport(), Qt::LeftButton);
      QTest::keyClick(Note(), Qt::Key_Escape);
    }
  });
  QVERIFY(Closed);
  QVERIFY(!MainForm->Visible());
  QVERIFY(Boxes.Shown().empty());
  const auto Problems = Fixture.Unchanged();
  QVERIFY2(Problems.empty(), qPrintable(Joined(Problems)));
}

void MainWindowTest::missingDataFileKeepsTheWindowAndYesRunsAgain_data() {
  QTest::addColumn<int>("missing");
  QTest::addColumn<QStringList>("plainMessages");
  QTest::addColumn<QString>("errorText");
  QTest::newRow("civilisation.txt") << 0 << QStringList{} << "File 'civilisation.txt' not found";
  QTest::newRow("personalities.txt") << 1 << QStringList{} << "File 'personalities.txt' not found";
  QTest::newRow("gl_str.txt") << 2 << QStringList{"File 'gl_str.txt' not found"}
                              << "File 'gl_str.txt' not found";
}

void MainWindowTest::missingDataFileKeepsTheWindowAndYesRunsAgain() {
  QFETCH(int, missing);
  QFETCH(QStringList, plainMessages);
  QFETCH(QString, errorText);
  WindowFixture Fixture;
  const fs::path Missing =
      std::vector<fs::path>{installation::CivilisationPath, installation::PersonalitiesPath,
                            installation::EnglishTablePath}[missing];
  fs::remove(Fixture.Game() / Missing);
  QVERIFY(ShowAndActivate());
  const QStringList Before = Appearance();
  {
    ModalBoxes Boxes;
    QTest::mouseClick(Yes(), Qt::LeftButton);
    const auto& Shown = Boxes.Shown();
    QCOMPARE(Shown.size(), static_cast<std::size_t>(plainMessages.size() + 1));
    for (int I = 0; I < plainMessages.size(); ++I) {
      QCOMPARE(Shown[I].Text, plainMessages[I]);
      QCOMPARE(Shown[I].Icon, QMessageBox::NoIcon);
      QCOMPARE(Shown[I].Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
      QVERIFY(Shown[I].Modal);
    }
    const ShownBox& Error = Shown.back();
    // The game's own line first, then what to do about it.
    QVERIFY2(Error.Text.startsWith(errorText + QStringLiteral("\n\n")), qPrintable(Error.Text));
    QCOMPARE(Error.Title, QStringLiteral("Error"));
    QCOMPARE(Error.Icon, QMessageBox::Critical);
    QCOMPARE(Error.Buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QVERIFY(Error.Modal);
  }
  QVERIFY(MainForm->Visible());
  QTRY_COMPARE_WITH_TIMEOUT(Appearance(), Before, 5000); // the window is active again
  // Nothing but the missing file differs: the run opened and created nothing.
  const auto Problems = Fixture.Unchanged();
  QCOMPARE(Problems.size(), std::size_t{1});
  QVERIFY2(Problems.front().find(Missing.generic_string()) != std::string::npos,
           Problems.front().c_str());

  // With the file back, "Yes" starts a new run, which completes.
  fs::copy_file(Fixture.Before() / Missing, Fixture.Game() / Missing);
  ModalBoxes Boxes;
  const std::uint32_t Started = Now();
  QTest::mouseClick(Yes(), Qt::LeftButton);
  QVERIFY(Boxes.Shown().empty());
  QVERIFY(!MainForm->Visible());
  const auto Rewrite = Fixture.Rewritten(Started, Now());
  QVERIFY2(Rewrite.empty(), qPrintable(Joined(Rewrite)));
}

void MainWindowTest::completedRunClosesTheWindow() {
  WindowFixture Fixture;
  ModalBoxes Boxes;
  const std::uint32_t Started = Now();
  QVERIFY(WindowFixture::RunWith([] { QTest::mouseClick(Yes(), Qt::LeftButton); }));
  QVERIFY(!MainForm->Visible());
  QVERIFY(Boxes.Shown().empty());
  const auto Problems = Fixture.Rewritten(Started, Now());
  QVERIFY2(Problems.empty(), qPrintable(Joined(Problems)));
}

void MainWindowTest::restoreAsksFirst_data() {
  QTest::addColumn<int>("Answer");
  QTest::newRow("Yes") << int(QMessageBox::Yes);
  QTest::newRow("No") << int(QMessageBox::No);
  QTest::newRow("Escape") << int(QMessageBox::NoButton);
}

// quilmarch --restore with the window: the question, and only after "Yes" the originals back,
// said in a box, and the restore in the run log.
void MainWindowTest::restoreAsksFirst() {
  QFETCH(int, Answer);
  const installation::Files Old = installation::OriginalRelease();
  const installation::Result Run = installation::Model(Old, 99);
  WindowFixture Fixture(Run.files);
  Application->DestroyForms(); // the restore shows no window
  MainForm = nullptr;
  CommandLine Line;
  Line.restore = true;
  ModalBoxes Boxes;
  Boxes.AnswerWith(static_cast<QMessageBox::StandardButton>(Answer));
  QCOMPARE(RunProgram(Line), 0);
  const installation::Files Now = installation::Read(Fixture.Game());
  QVERIFY(!Boxes.Shown().empty());
  QCOMPARE(Boxes.Shown()[0].Text,
           QStringLiteral("Put back the game's original files from quilmarch-backup?"));
  QCOMPARE(Boxes.Shown()[0].Buttons, QMessageBox::Yes | QMessageBox::No);
  if (Answer != QMessageBox::Yes) {
    QCOMPARE(Boxes.Shown().size(), std::size_t{1});
    QCOMPARE(installation::FirstDifference(Now, Run.files), std::string());
    return;
  }
  QCOMPARE(Boxes.Shown().size(), std::size_t{2});
  QVERIFY2(Boxes.Shown()[1].Text.startsWith(QStringLiteral("Put back civilisation.txt, ")),
           qPrintable(Boxes.Shown()[1].Text));
  installation::Files Restored = Run.files;
  for (const std::string& Path : Run.written)
    Restored[Path] = Old.at(Path);
  const auto Log = installation::LogProblems(
      Run.files, Now, installation::Logged(true, "", "", "", int(Run.written.size())));
  QVERIFY2(Log.empty(), qPrintable(Joined(Log)));
  QCOMPARE(installation::FirstDifference(installation::WithoutRunLog(Now), Restored),
           std::string());
}

void MainWindowTest::seededRunMakesTheBytesOfTheCommandLinesRun_data() {
  QTest::addColumn<int>("Layout");
  QTest::newRow("original release") << 0;
  QTest::newRow("community edition") << 1;
}

// "Yes" with a seed, and quilmarch --yes with the same seed on a copy of the same game: the same
// bytes in every file, the run log's time of day aside; both the model's run with that seed.
void MainWindowTest::seededRunMakesTheBytesOfTheCommandLinesRun() {
  QFETCH(int, Layout);
  const installation::Files Game =
      Layout == 0 ? installation::OriginalRelease() : installation::CommunityEdition();
  constexpr std::uint32_t Seed = 1798916000;
  QTemporaryDir Other;
  installation::Write(Game, Other.path().toStdString());
  QProcess Program;
  Program.setWorkingDirectory(Other.path());
  Program.start(QStringLiteral(QUILMARCH_PROGRAM),
                {QStringLiteral("--yes"), QStringLiteral("--seed"), QString::number(Seed)});
  QVERIFY(Program.waitForFinished(60000));
  QCOMPARE(Program.exitCode(), 0);

  WindowFixture Fixture(Game);
  ModalBoxes Boxes;
  MainForm->Seed = Seed;
  QVERIFY(WindowFixture::RunWith([] { QTest::mouseClick(Yes(), Qt::LeftButton); }));
  QVERIFY(Boxes.Shown().empty());
  const auto Problems = Fixture.Rewritten(Seed, Seed);
  QVERIFY2(Problems.empty(), qPrintable(Joined(Problems)));

  // The log's lines alike from their second field on: all but the time.
  const auto WithoutTimes = [](installation::Files Files) {
    std::string& Log = Files.at(installation::RunLogPath);
    Log = Log.substr(Log.find('\t'));
    return Files;
  };
  const std::string Difference =
      installation::FirstDifference(WithoutTimes(installation::Read(Fixture.Game())),
                                    WithoutTimes(installation::Read(Other.path().toStdString())));
  QVERIFY2(Difference.empty(), Difference.c_str());
}

void MainWindowTest::exceptionInARunIsShownAndTheWindowStays() {
  WindowFixture Fixture;
  QVERIFY(ShowAndActivate());
  const QStringList Before = Appearance();
  {
    ModalBoxes Boxes;
    ExhaustMemoryAfterNextOpen();
    QTest::mouseClick(Yes(), Qt::LeftButton);
    QVERIFY(MemoryWasExhausted());
    QCOMPARE(Boxes.Shown().size(), std::size_t{1});
    QCOMPARE(Boxes.Shown().front().Text, QString::fromLatin1(std::bad_alloc().what()));
    QCOMPARE(Boxes.Shown().front().Icon, QMessageBox::Critical);
  }
  QVERIFY(MainForm->Visible());
  QTRY_COMPARE_WITH_TIMEOUT(Appearance(), Before, 5000); // the window is active again
  // Nothing is replaced before every temporary file is complete, and none is left behind.
  const auto Untouched = Fixture.Unchanged();
  QVERIFY2(Untouched.empty(), qPrintable(Joined(Untouched)));
  // The window goes on handling events: "Yes" again runs to the end.
  const std::uint32_t Started = Now();
  QTest::mouseClick(Yes(), Qt::LeftButton);
  QVERIFY(!MainForm->Visible());
  const auto Problems = Fixture.Rewritten(Started, Now());
  QVERIFY2(Problems.empty(), qPrintable(Joined(Problems)));
}

// Run on its own by the build on a screen of 144 dots per inch, once scaled by Qt and once by
// the backend; QUILMARCH_EXPECTED_SCALE says by how much the whole layout must grow.
void MainWindowTest::layoutScalesWithTheScreen() {
  const double Expected = qEnvironmentVariable("QUILMARCH_EXPECTED_SCALE", "1").toDouble();
  WindowFixture Fixture;
  QVERIFY(ShowAndActivate());
  const double Ratio = Window()->devicePixelRatioF();
  QVERIFY(qAbs(QtScale(*MainForm) * Ratio - Expected) < 0.01);
  const auto Near = [](double Actual, double Wanted) { return qAbs(Actual - Wanted) <= 1.5; };
  QVERIFY(Near(Window()->width() * Ratio, 546 * Expected));
  QVERIFY(Near(Window()->height() * Ratio, 436 * Expected));
  for (const char* Name : {"Memo1", "Proceed", "Close"}) {
    const TControl* Control = ControlNamed(QString::fromLatin1(Name));
    const QRect Placed = WindowFixture::Widget(Control)->geometry();
    QVERIFY2(Near(Placed.x() * Ratio, Control->Left * Expected) &&
                 Near(Placed.y() * Ratio, Control->Top * Expected) &&
                 Near(Placed.width() * Ratio, Control->Width * Expected) &&
                 Near(Placed.height() * Ratio, Control->Height * Expected),
             Name);
  }
  QVERIFY(Near(QFontInfo(Note()->font()).pixelSize() * Ratio, 11 * Expected));
  QVERIFY(Near(QFontInfo(WindowFixture::Widget(MainForm->Label1)->font()).pixelSize() * Ratio,
               27 * Expected));
  // The note still fits, each of its lines on one row, and every control lies inside the
  // client area.
  QCOMPARE(Note()->verticalScrollBar()->maximum(), 0);
  int Line = 1;
  for (QTextBlock Block = Note()->document()->firstBlock(); Block.isValid();
       Block = Block.next(), ++Line) {
    QVERIFY2(Block.layout()->lineCount() == 1,
             qPrintable(QStringLiteral("line %1 wraps").arg(Line)));
  }
  for (const char* Name : {"Label1", "Label2", "Memo1", "Proceed", "Close"}) {
    const QRect Placed = WindowFixture::Widget(ControlNamed(QString::fromLatin1(Name)))->geometry();
    QVERIFY2(Window()->rect().contains(Placed), Name);
  }
}

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
