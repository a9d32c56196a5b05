#pragma once
// The subcommands of the `varnel` command line. Each takes the arguments after
// its own name and returns the process exit status.

int RunRenderCommand(int argc, char** argv);
int RunParamsCommand(int argc, char** argv);
int RunDescribeCommand(int argc, char** argv);
int RunEditorCommand(int argc, char** argv);
