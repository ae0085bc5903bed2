#pragma once

#include <QCoreApplication>

#include <memory>

class DocsServer;

/// Opens what is shipped beside the program with the desktop's own programs, or tells the user why it cannot.
class BundledDocuments
{
    Q_DECLARE_TR_FUNCTIONS(MainWindow)

public:
    BundledDocuments();
    ~BundledDocuments();

    void openManual();
    static void openThirdPartyLicenses();

private:
    bool openManualOverLoopback(const QString &path);

    std::unique_ptr<DocsServer> m_docsServer;
};
