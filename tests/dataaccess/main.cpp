// Tests of the data-access layer: rules that need no database first, then
// the layer with the Oracle driver against the stand-in client library.
#include <QCoreApplication>

int runRulesTest(int argc, char** argv);
int runSessionTest(int argc, char** argv);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int failures = runRulesTest(argc, argv);
    failures += runSessionTest(argc, argv);
    return failures;
}
