# Sourced by the test scripts. missing MESSAGE: something the test needs is
# not here. In CI (CI set and not "false") that is a failure; elsewhere the
# test is skipped (exit 77).
missing() {
    echo "$1"
    [ -n "${CI:-}" ] && [ "$CI" != false ] && exit 1
    exit 77
}
