#include "app/ProcessSetUp.h"
#include "app/RuntimeDirectory.h"
#include "app/Startup.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    scatterwright::SetUpProcess();
    scatterwright::ProvideRuntimeDirectory();
    QApplication app(argc, argv);
    const QStringList arguments = QApplication::arguments();
    if (arguments.size() == 3 && arguments.at(1) == QLatin1String("--start-failure"))
        return scatterwright::ShowStartFailure(arguments.at(2));
    return scatterwright::RunProgram();
}
