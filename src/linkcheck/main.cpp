// Links one layer whole: every symbol its objects use must come from the
// layers it is allowed to use, or this does not link.
int main() {
    return 0;
}
