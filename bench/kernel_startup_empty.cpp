// The process the kernel start-up benchmark compares with: one that does nothing.
int main() { return 0; }
