// A stand-in for PAGEOUT and PX that exits at once, for the print queue's
// benchmark: what is left to time is the starting and the queue's own work.
int main() { return 0; }
