#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace ov::bench {

// The anchor of a page's statements: Python's sqlite3 running `statements`
// times `SELECT 1 AS one` without its statement cache over the same file; its
// loop's ms, 0 when Python did not answer.
inline double pythonStatementLoopMs(const QString& file, int statements)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import sqlite3, sys, time\n"
                                 "c = sqlite3.connect(sys.argv[1], cached_statements=0)\n"
                                 "t0 = time.perf_counter()\n"
                                 "n = 0\n"
                                 "for i in range(%1): n += c.execute('SELECT 1 AS one').fetchall()[0][0]\n"
                                 "print((time.perf_counter() - t0) * 1000)\n")
                      .arg(statements),
                  file});
    if (!python.waitForFinished(60000))
        return 0;
    return python.readAllStandardOutput().trimmed().toDouble();
}

} // namespace ov::bench
