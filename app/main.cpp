/*
 * Hands the command line to the application object and returns its result.
 */
#include "app/CVorlix4x20App.h"

int main(int argc, char** argv) {
  CVorlix4x20App app;
  return app.Run(argc, argv);
}
