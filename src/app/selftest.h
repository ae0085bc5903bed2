#pragma once

#include <QString>

/// Which of its data this copy of the program finds.
struct RuntimeSelfTestResult
{
    bool dictionaries = false;
    bool model = false;
    bool wordlists = false;
    bool manual = false;
    bool licenses = false;

    /// The program can run without the last two.
    bool passed() const { return dictionaries && model && wordlists; }
};

/// Leaves the user's files alone.
RuntimeSelfTestResult runRuntimeSelfTest();

/// For the log.
QString selfTestSummaryLine(const RuntimeSelfTestResult &result);
QString selfTestReport(const RuntimeSelfTestResult &result);
