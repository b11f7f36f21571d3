# Sourced by the LV2 test scripts: `require PACKAGES TOOL...` ends the test when a tool is
# missing, as a skip (77) on a developer's machine and a failure under CI, where setup.sh
# installs everything.
require() {
    local packages=$1 tool
    shift
    for tool in "$@"; do
        if ! command -v "$tool" >/dev/null; then
            echo "$tool is not installed ($packages)"
            [ -n "${CI:-}" ] && exit 1
            exit 77
        fi
    done
}
