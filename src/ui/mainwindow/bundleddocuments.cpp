#include "ui/mainwindow/bundleddocuments.h"

#include "support/apppaths.h"
#include "support/hostlaunch.h"
#include "ui/kit/messagedialog.h"
#include "ui/mainwindow/docsserver.h"

#include <QDebug>
#include <QFileInfo>
#include <QUrl>

namespace {

constexpr int serverIdleTimeoutMs = 5000;
constexpr int serverConnectionLimit = 32;

} // namespace

BundledDocuments::BundledDocuments() = default;

BundledDocuments::~BundledDocuments() = default;

void BundledDocuments::openManual()
{
    const QString path = AppPaths::bundledManualPath();
    if (!QFileInfo::exists(path)) {
        qWarning() << "Bundled manual not found at" << path;
        MessageDialog::information(nullptr, tr("Manual not available"),
                                   tr("This build does not include the offline manual.\n\nReleased packages carry it "
                                      "next to the application; a development build does not. Run the documentation "
                                      "build to produce it."));
        return;
    }
    if (AppPaths::isRunningFromAppImage() && openManualOverLoopback(path))
        return;

    if (HostLaunch::openUrl(QUrl::fromLocalFile(path))) {
        qInfo() << "Opened bundled manual:" << path;
        return;
    }
    qWarning() << "System refused to open the bundled manual:" << path;
    MessageDialog::information(
        nullptr, tr("Manual could not be opened"),
        tr("The manual exists at:\n%1\n\nbut the system did not open it. Open that file in a browser yourself.")
            .arg(path));
}

void BundledDocuments::openThirdPartyLicenses()
{
    const QString folder = AppPaths::licensesDirectory();
    if (folder.isEmpty()) {
        qWarning("Third-party licenses folder not found");
        MessageDialog::information(
            nullptr, tr("Licenses not available"),
            tr("This build does not include the third-party license folder.\n\nReleased packages carry it: beside the "
               "application on Windows, and under share/zemto-tolvane/licenses in a Linux install or AppImage. A "
               "development build reads them from the repository instead."));
        return;
    }

    if (HostLaunch::openUrl(QUrl::fromLocalFile(folder))) {
        qInfo("Opened third-party licenses folder");
        return;
    }
    qWarning("System refused to open the licenses folder");
    MessageDialog::information(nullptr, tr("Licenses could not be opened"),
                               tr("The license folder exists at:\n%1\n\nbut the system did not open it. Open it in "
                                  "your file manager yourself.")
                                   .arg(folder));
}

bool BundledDocuments::openManualOverLoopback(const QString &path)
{
    if (!m_docsServer) {
        m_docsServer = std::make_unique<DocsServer>(QFileInfo(path).absolutePath(), nullptr, serverIdleTimeoutMs,
                                                    serverConnectionLimit);
    }
    const QString address = m_docsServer->start();
    if (address.isEmpty() || !HostLaunch::openUrl(QUrl(address)))
        return false;
    qInfo() << "Serving bundled manual over loopback; port" << m_docsServer->serverPort();
    return true;
}
