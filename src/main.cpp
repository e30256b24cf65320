// Placeholder root procedure until the shell lands.
int main() { return 0; }
