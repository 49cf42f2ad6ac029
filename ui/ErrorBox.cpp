#include "ui/ErrorBox.h"

#include <QMessageBox>

#include <new>
#include <stdexcept>

void ShowErrorBox(QWidget* owner, const QString& text) {
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Pellorin"), text, QMessageBox::Ok,
                    owner);
    box.exec();
}

void ShowWarningBox(const QString& title, const QString& text) {
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, nullptr);
    box.exec();
}

QString CurrentErrorText(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory.");
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("An unknown error occurred.");
    }
}
