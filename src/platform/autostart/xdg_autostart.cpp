/*
 * Turns start at login on and off by writing or removing a desktop entry in the autostart folder.
 * setup() checks its input and builds the Exec value once; enable() writes that string and
 * isEnabled() compares the file with it, so a change to quoting or escaping makes entries written
 * earlier read as off where their text differs. enable(), disable() and isEnabled() throw
 * std::logic_error until setup() has stored a name. The state is not cached: isEnabled() reads the
 * file again on each call.
 */
#include "platform/autostart/xdg_autostart.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

#include <stdexcept>

namespace tavrik::autostart {

namespace {

QString defaultAutostartDir()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored just like an unset one, as the XDG base directory
    // rules ask.
    if (config.isEmpty() || !QDir::isAbsolutePath(config))
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart");
}

bool needsQuoting(const QString& argument)
{
    // '%' is missing here because doubling it is enough: 50% becomes 50%% and needs no quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    // Without quotes an empty argument would vanish between two spaces.
    if (argument.isEmpty())
        return true;
    for (QChar c : argument) {
        if (reserved.contains(c))
            return true;
    }
    return false;
}

QString quoteArgument(const QString& argument, bool forceQuotes)
{
    QString result;
    for (QChar c : argument) {
        if (c == u'%') {
            result += QStringLiteral("%%");
        } else if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') {
            result += u'\\';
            result += c;
        } else {
            result += c;
        }
    }
    // needsQuoting() looks at the argument as given, and the four characters escaped above are all
    // in its list, so an added backslash always ends up inside quotes.
    if (forceQuotes || needsQuoting(argument))
        return QStringLiteral("\"%1\"").arg(result);
    return result;
}

// Desktop-entry string values escape backslashes and control characters once more.
QString escapeValue(const QString& value)
{
    // Runs after the quoting, since a reader undoes the two layers in reverse. The argument a$b is
    // quoted to "a\$b", and the backslash is doubled here, so the file holds "a\\$b".
    QString result;
    for (QChar c : value) {
        if (c == u'\\')
            result += QStringLiteral("\\\\");
        else if (c == u'\n')
            result += QStringLiteral("\\n");
        else if (c == u'\t')
            result += QStringLiteral("\\t");
        else if (c == u'\r')
            result += QStringLiteral("\\r");
        else
            result += c;
    }
    return result;
}

QString entryValue(const QStringList& lines, const QString& key)
{
    // Keys of other groups are skipped, since a further group may have an Exec of its own.
    bool inMainGroup = false;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            inMainGroup = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        if (!inMainGroup)
            continue;
        const qsizetype equals = line.indexOf(u'=');
        // The whole key must match, so Name[de] is not taken for Name, and the first match wins.
        // Only the first '=' splits the line, so the value may contain more of them.
        if (equals > 0 && line.left(equals).trimmed() == key)
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

} // namespace

XdgAutostart::XdgAutostart(QString autostartDir)
    : m_dir(autostartDir.isEmpty() ? defaultAutostartDir() : std::move(autostartDir))
{
}

QString XdgAutostart::execLine(const QString& executablePath, const QStringList& arguments)
{
    // The program is always quoted, so no path can split into further arguments.
    QStringList parts{quoteArgument(executablePath, true)};
    for (const QString& argument : arguments)
        parts << quoteArgument(argument, false);
    return escapeValue(parts.join(u' '));
}

void XdgAutostart::setup(const QString& appName, const QString& executablePath, const QStringList& arguments)
{
    // The name becomes a file name: no slash can get in, and it cannot start with a dot.
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9][A-Za-z0-9._-]*$"));
    if (!safeName.match(appName).hasMatch())
        throw std::invalid_argument("the application name cannot name an autostart entry");
    if (!QDir::isAbsolutePath(executablePath))
        throw std::invalid_argument("the executable path is not absolute");
    // Stored only after both checks, so a rejected call leaves an earlier setup in force.
    m_appName = appName;
    m_execLine = execLine(executablePath, arguments);
}

QString XdgAutostart::entryPath() const
{
    // The file name is in lower case while Name keeps its case: MyApp gives myapp.desktop.
    return m_dir + u'/' + m_appName.toLower() + QStringLiteral(".desktop");
}

void XdgAutostart::requireSetup() const
{
    if (m_appName.isEmpty())
        throw std::logic_error("start at login is not set up");
}

void XdgAutostart::enable()
{
    requireSetup();
    if (!QDir().mkpath(m_dir))
        throw std::runtime_error("cannot create the autostart folder");
    // QSaveFile writes to a temporary file and renames it in commit(), so a failure leaves an
    // earlier entry untouched. commit() also reports a failed write.
    QSaveFile file(entryPath());
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error(("cannot write the autostart entry: " + file.errorString()).toStdString());
    // Both values go into one arg() call: with chained calls, a "%2" inside the first value would
    // be replaced as well.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\n"
                                         "X-GNOME-Autostart-enabled=true\n")
                              .arg(escapeValue(m_appName), m_execLine);
    file.write(entry.toUtf8());
    if (!file.commit())
        throw std::runtime_error(("cannot write the autostart entry: " + file.errorString()).toStdString());
}

void XdgAutostart::disable()
{
    requireSetup();
    QFile file(entryPath());
    // An absent entry counts as success, so disabling twice does no harm.
    if (file.exists() && !file.remove())
        throw std::runtime_error(("cannot remove the autostart entry: " + file.errorString()).toStdString());
}

bool XdgAutostart::isEnabled()
{
    requireSetup();
    QFile file(entryPath());
    if (!file.exists())
        return false;
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(("cannot read the autostart entry: " + file.errorString()).toStdString());
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // Exec is compared in its escaped form, just as enable() wrote it. A missing Hidden key gives
    // an empty string and so counts as not hidden.
    return entryValue(lines, QStringLiteral("Exec")) == m_execLine &&
           entryValue(lines, QStringLiteral("Hidden")).compare(QLatin1String("true"), Qt::CaseInsensitive) !=
               0;
}

} // namespace tavrik::autostart
