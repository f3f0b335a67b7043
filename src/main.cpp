#include "data/db/app_database.h"

#include <QCoreApplication>
#include <QDebug>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Tavrik"));
    QCoreApplication::setApplicationName(QStringLiteral("Tavrik"));

    // Until the window exists, starting the application opens the store and stops.
    auto database = tavrik::db::AppDatabase::openConnection();
    try {
        const auto version = database->getValue(QStringLiteral("locale")).result();
        Q_UNUSED(version);
    } catch (const std::exception& error) {
        qCritical().noquote() << "cannot open the store:" << error.what();
        return 1;
    }
    database->close().waitForFinished();
    return 0;
}
