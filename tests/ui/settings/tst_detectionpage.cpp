#include "input/layoutswitcher.h"
#include "settingswindow.h"
#include "testing/testdesktop.h"
#include "ui/kit/theme.h"
#include "ui/settings/detectionpage.h"
#include "ui/settings/learnedwordseditor.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

namespace {

/// Two widgets of one parent that are drawn over each other, or a widget that reaches out of its parent.
QString firstCollision(const QWidget *parent)
{
    QList<const QWidget *> shown;
    for (const QWidget *child : parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
        if (child->isVisible() && !child->isWindow())
            shown.append(child);
    }
    for (const QWidget *child : shown) {
        if (!parent->rect().contains(child->geometry()))
            return QString("%1 reaches out of %2")
                .arg(child->metaObject()->className(), parent->metaObject()->className());
        for (const QWidget *other : shown) {
            if (other != child && other->geometry().intersects(child->geometry()))
                return QString("%1 and %2").arg(child->metaObject()->className(), other->metaObject()->className());
        }
        if (QString inside = firstCollision(child); !inside.isEmpty())
            return inside;
    }
    return {};
}

bool inFront(const SettingsWindow &window)
{
    return desktop().focusedWindow() == window.dialog->winId();
}

/// On the Detection page, with the focus, as a user has it who opens a box there: a box that comes before the window
/// manager has given the window the focus may never get it.
void showInFront(const SettingsWindow &window)
{
    window.dialog->selectPage(SettingsDialog::DetectionRow);
    window.dialog->show();
    window.dialog->activateWindow();
    waitUntil("the window is in front", [&] { return inFront(window); });
}

QStringList shownWords(const QListWidget *list)
{
    QStringList words;
    for (int row = 0; row < list->count(); ++row)
        words.append(list->item(row)->text());
    return words;
}

} // namespace

class TestDetectionPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { Theme::apply(qApp, Theme::Palette::Light); }
    void cleanup() { LayoutSwitcher::setSwitchingOverridden(false); }

    void layoutHoldsOnEveryScreen_data()
    {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<int>("row");
        for (const QSize screen : {QSize(1280, 772), QSize(1024, 572), QSize(800, 452)}) {
            const QString size = QString("%1x%2").arg(screen.width()).arg(screen.height());
            QTest::addRow("detection %s", qPrintable(size)) << screen << int(SettingsDialog::DetectionRow);
            QTest::addRow("hotkeys %s", qPrintable(size)) << screen << int(SettingsDialog::HotkeysRow);
        }
    }

    void layoutHoldsOnEveryScreen()
    {
        QFETCH(QSize, screen);
        QFETCH(int, row);
        LayoutSwitcher::setSwitchingOverridden(true);
        SettingsWindow window({}, {{"hebrew", QJsonArray{"שלום", "תודה", "בוקר", "ערב", "ספר", "מחשב"}}});
        window.dialog->setFixedSize(SettingsDialog::fixedSizeFor(screen));
        window.dialog->selectPage(row);
        window.dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.dialog));
        QWidget *page =
            pageOf(window.find(row == SettingsDialog::DetectionRow ? "newLearnedWord" : "clipboardSeconds"));
        COMPARE_EVENTUALLY(firstCollision(page), QString());
    }

    void presetsFollowTheSliders()
    {
        SettingsWindow window({{"sensitivity", "balanced"}, {"sensitivity_strong_len", 4}, {"sensitivity_min_run", 2}});
        QComboBox *preset = nullptr;
        for (QComboBox *combo : window.dialog->findChildren<QComboBox *>()) {
            if (combo->findData("aggressive") >= 0)
                preset = combo;
        }
        auto *strongLen = window.find<QSlider>("Letters for a single-word warning");
        auto *minRun = window.find<QSlider>("Wrong words in a row before warning");
        QCOMPARE(std::pair(strongLen->value(), minRun->value()), std::pair(4, 2));
        QCOMPARE(preset->currentText(), "Custom");

        strongLen->setValue(3);
        QCOMPARE(preset->currentText(), "Balanced: one clear word or two in a row");

        preset->setCurrentIndex(preset->findData("conservative"));
        Q_EMIT preset->activated(preset->currentIndex());
        QCOMPARE(std::pair(strongLen->value(), minRun->value()), std::pair(6, 3));
        QCOMPARE(preset->currentText(), "Conservative: only after several words");

        // Custom by hand leaves the sliders, and the stored name follows them.
        minRun->setValue(2);
        strongLen->setValue(3);
        preset->setCurrentIndex(preset->findData("custom"));
        Q_EMIT preset->activated(preset->currentIndex());
        const SettingsStore draft = window.dialog->pendingSettings();
        QCOMPARE(draft.sensitivity(), "balanced");
        QCOMPARE(std::pair(draft.sensitivityStrongLen(0), draft.sensitivityMinRun(0)), std::pair(3, 2));
    }

    void tryAgainClearsTheVerdictOnBothPages()
    {
        LayoutSwitcher::setSwitchingOverridden(true);
        SettingsWindow window({{"layout_switching_overridden_in", "x11:"}, {"auto_switch_layout", true}});
        QList<QPushButton *> tryAgain;
        for (QPushButton *button : window.dialog->findChildren<QPushButton *>()) {
            if (button->text() == "Try again")
                tryAgain.append(button);
        }
        QCOMPARE(tryAgain.size(), 2);
        auto *autoSwitch = window.find<QAbstractButton>("Automatically switch layout on a wrong-layout word");
        QVERIFY(!autoSwitch->isEnabled());
        QCOMPARE(window.dialog->pendingSettings().autoSwitchLayout(), true);

        tryAgain.first()->click();
        QVERIFY(autoSwitch->isEnabled());
        QVERIFY(!LayoutSwitcher::isSwitchingOverridden());
        QVERIFY(tryAgain.first()->parentWidget()->isHidden() && tryAgain.last()->parentWidget()->isHidden());
        QCOMPARE(QJsonDocument::fromJson(readFile(window.store.path())).object()["layout_switching_overridden_in"], "");
        window.dialog->reject();
        QCOMPARE(QJsonDocument::fromJson(readFile(window.store.path())).object()["layout_switching_overridden_in"], "");
    }

    void editsTheLearnedWords()
    {
        SettingsWindow window({{"last_learned_language", "en"}}, {{"german", QJsonArray{"kindergarten"}}});
        auto *field = window.find<QLineEdit>("newLearnedWord");
        auto *language = window.find<QComboBox>("learnedLanguageCombo");
        auto *list = window.find<QListWidget>("Learned dictionaries");
        const auto add = [&](const QString &text) {
            field->setText(text);
            Q_EMIT field->returnPressed();
            return status(window);
        };
        const QString isolatedHello = QString("\"%1hello%2\"").arg(QChar(0x2068), QChar(0x2069));

        add("Hello");
        QCOMPARE(shownWords(list), QStringList({"hello"}));
        QCOMPARE(add("HELLO"), isolatedHello + " is already in this dictionary.");
        QCOMPARE(field->text(), "");
        QVERIFY(add("привет").endsWith("is not written in the English alphabet, so this dictionary could never match "
                                       "it. Choose the dictionary of the language it is written in."));
        QCOMPARE(field->text(), "привет");
        for (const char *junk : {"a", "ab1", "two words"})
            QCOMPARE(add(junk), "Enter one word: letters only, with no spaces, digits or punctuation.");
        QVERIFY(add("Kindergarten").contains("is also in the German dictionary."));
        QCOMPARE(shownWords(list), QStringList({"hello", "kindergarten"}));

        // Undone while another language is shown: that list stays in view.
        language->setCurrentIndex(language->findData("el"));
        QCOMPARE(window.store.lastLearnedLanguage(), "el");
        QVERIFY(window.dialog->undo());
        QCOMPARE(shownWords(list), QStringList());
        language->setCurrentIndex(language->findData("en"));
        QCOMPARE(shownWords(list), QStringList({"hello"}));

        // Right-to-left words start at the right.
        language->setCurrentIndex(language->findData("he"));
        add("שלום");
        QCOMPARE(shownWords(list), QStringList({"שלום"}));
        QCOMPARE(Qt::Alignment(list->item(0)->textAlignment()) & Qt::AlignHorizontal_Mask,
                 Qt::AlignAbsolute | Qt::AlignRight);
    }

    void removesAfterAskingAndUndoes()
    {
        SettingsWindow window({{"last_learned_language", "en"}},
                              {{"english", QJsonArray{"alpha", "bravo", "charlie", "delta"}}});
        auto *language = window.find<QComboBox>("learnedLanguageCombo");
        auto *list = window.find<QListWidget>("Learned dictionaries");
        showInFront(window);

        // Delete in the field asks nothing; in the list it asks, and Cancel is the default.
        auto *field = window.find<QLineEdit>("newLearnedWord");
        field->setFocus();
        VERIFY_EVENTUALLY(field->hasFocus());
        desktop().keyboard().tap("Delete");
        desktop().keyboard().type("x");
        COMPARE_EVENTUALLY(field->text(), "x");
        list->setFocus();
        list->selectionModel()->select(list->model()->index(0, 0), QItemSelectionModel::Select);
        QString question;
        answer("Return", &question);
        desktop().keyboard().tap("Delete");
        VERIFY_EVENTUALLY(!question.isEmpty());
        QCOMPARE(question, QString("Remove \"%1alpha%2\" from this dictionary?").arg(QChar(0x2068), QChar(0x2069)));
        QCOMPARE(shownWords(list).size(), 4);
        // The window manager hands the focus back a little after the box has gone; a key before that is lost.
        waitUntil("the window is in front again", [&] { return inFront(window); });

        for (const int row : {0, 1, 3})
            list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
        answer("Remove", &question);
        desktop().keyboard().tap("Delete");
        VERIFY_EVENTUALLY(shownWords(list) == QStringList({"charlie"}));
        QCOMPARE(question, "Remove the 3 selected words from this dictionary?");

        language->setCurrentIndex(language->findData("fr"));
        QVERIFY(window.dialog->undo());
        QCOMPARE(language->currentData(), "en");
        QCOMPARE(shownWords(list), QStringList({"alpha", "bravo", "charlie", "delta"}));
        QCOMPARE(list->selectionModel()->selectedRows().size(), 3);
        QVERIFY(!list->item(2)->isSelected());
        QCOMPARE(status(window), "Restored 3 words to the English dictionary.");
    }

    /// A removed word that the list holds meanwhile in another case is not added twice. The long s is a small letter
    /// that folds to "s", so its word survives the dictionary's lower-casing beside the plain one.
    void undoingARemovalAddsNoSecondSpelling_data()
    {
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("afterUndo");
        QTest::addColumn<QStringList>("selected");
        QTest::newRow("one spelling, the other kept")
            << QStringList{"sun"} << QStringList{"moon", "\u017Fun"} << QStringList{"\u017Fun"};
        QTest::newRow("both spellings") << QStringList{"sun", "\u017Fun"} << QStringList{"moon", "sun", "\u017Fun"}
                                        << QStringList{"sun", "\u017Fun"};
    }

    void undoingARemovalAddsNoSecondSpelling()
    {
        QFETCH(QStringList, removed);
        SettingsWindow window({{"last_learned_language", "en"}}, {{"english", QJsonArray{"moon", "sun", "\u017Fun"}}});
        auto *list = window.find<QListWidget>("Learned dictionaries");
        QCOMPARE(shownWords(list).size(), 3);
        showInFront(window);
        for (int row = 0; row < list->count(); ++row)
            list->item(row)->setSelected(removed.contains(list->item(row)->text()));
        QString question;
        answer("Remove", &question);
        QPushButton *remove = nullptr;
        for (QPushButton *button : pageOf(list)->findChildren<QPushButton *>()) {
            if (button->text() == "Remove selected")
                remove = button;
        }
        remove->click();
        QCOMPARE(shownWords(list).size(), 3 - removed.size());

        // The two spellings sort alike, so the test orders them itself.
        QVERIFY(window.dialog->undo());
        QStringList shown = shownWords(list);
        shown.sort();
        QTEST(shown, "afterUndo");
        QStringList selected;
        for (const QListWidgetItem *item : list->selectedItems())
            selected.append(item->text());
        selected.sort();
        QTEST(selected, "selected");
    }
};

DESKTOP_TEST_MAIN(TestDetectionPage, QApplication)
#include "tst_detectionpage.moc"
