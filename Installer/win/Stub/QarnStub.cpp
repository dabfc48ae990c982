/* The installer's main routine. */
extern "C" int main(int cArgs, char **papszArgs, char **papszEnv)
{
    (void)cArgs;
    (void)papszArgs;
    (void)papszEnv;
    return 3010;
}
