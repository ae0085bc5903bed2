// A text field of Qt's own widgets, for tests that type into one on whichever platform QT_QPA_PLATFORM names. It
// prints what it holds, a line each time that changes, and once more when Return closes it.

#include <QApplication>
#include <QLineEdit>

#include <cstdio>

namespace {

void print(const QString &text)
{
    std::puts(text.toUtf8().constData());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    const QApplication application(argc, argv);
    QLineEdit field;
    field.setMinimumWidth(400);
    QObject::connect(&field, &QLineEdit::textChanged, &print);
    QObject::connect(&field, &QLineEdit::returnPressed, &field, [&field] {
        print(field.text());
        QApplication::quit();
    });
    field.show();
    field.activateWindow();
    return QApplication::exec();
}
