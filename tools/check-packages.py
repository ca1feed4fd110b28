#!/usr/bin/env python3
"""Proves that a list of Debian packages covers a build.

Every header a compiler read (its dependency files), every library the linker
was given and every program the build runs is mapped to the installed Debian
package that owns it; each such package must be in the list, in the recursive
dependencies of a package in it, or in every Debian system's base (priority
required). What lies inside the source tree, the build tree or node_modules is
the project's own.

Usage: tools/check-packages.py BUILD_DIR demo|test [--list FILE]... [--without PKG]...
  demo  the module and lumivox-host (what tools/demo.sh builds), against
        tools/packages/demo.txt
  test  every target and every program the configuration found, against
        demo.txt and test.txt together
  --list FILE    check against these lists instead
  --without PKG  leave PKG out of the lists (to see the check fail)

The build's targets come from CMake's file API; its query is written at
configure time (CMakeLists.txt), so any configured and built tree answers.
"""

import functools
import glob
import json
import os
import re
import shutil
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEMO_TARGETS = ["lumivox", "lumivox-host"]
# Programs that the test scripts and suites call by name, beside those the
# configuration finds (tools/*.sh, tests/studio/*.sh, tests/e2e).
TEST_PROGRAMS = ["git", "xvfb-run", "xdotool", "xauth", "identify", "convert", "sox", "ffmpeg", "ffprobe", "pdftoppm",
                 "lintian", "desktop-file-validate", "update-desktop-database", "update-mime-database", "gio", "zcat",
                 "dpkg-deb", "dpkg-shlibdeps", "file", "cpack", "clang", "clang++", "clang-format", "llvm-symbolizer-14", "woff2_compress",
                 "chromium", "firefox-esr", "mmdebstrap", "unshare", "python3"]


def read_list(path):
    with open(path, encoding="utf-8") as f:
        return {line.split("#")[0].strip() for line in f if line.split("#")[0].strip()}


def installed_packages():
    """name -> (depends, priority) for every installed package, and what provides each virtual name."""
    out = subprocess.run(
        ["dpkg-query", "-W", "-f", "${Package}\t${Status}\t${Priority}\t${Pre-Depends}\t${Depends}\t${Provides}\n"],
        check=True, capture_output=True, text=True).stdout
    packages, provides = {}, {}
    for line in out.splitlines():
        name, status, priority, pre, deps, prov = (line.split("\t") + [""] * 6)[:6]
        if not status.endswith(" installed"):
            continue
        alternatives = []
        for clause in filter(None, (c.strip() for c in (pre + "," + deps).split(","))):
            alternatives.append([bare(a) for a in clause.split("|")])
        packages[name] = (alternatives, priority)
        for p in filter(None, (c.strip() for c in prov.split(","))):
            provides.setdefault(bare(p), set()).add(name)
    return packages, provides


def bare(relation):
    # "libc6 (>= 2.34)" or "python3:any" -> the package name alone
    return re.split(r"[\s(:]", relation.strip(), maxsplit=1)[0]


def closure(roots, packages, provides):
    """The packages that installing roots brings in (what apt installs without recommends)."""
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        candidates = {name} if name in packages else provides.get(name, set())
        for c in candidates:
            if c in seen:
                continue
            seen.add(c)
            for alternatives in packages[c][0]:
                # apt takes one alternative; any installed one may be the one it took
                todo.extend(a for a in alternatives if a in packages or a in provides)
    return seen


def owners():
    """path -> package, from dpkg's own file lists (one read instead of a dpkg -S per header)."""
    table = {}
    for listing in glob.glob("/var/lib/dpkg/info/*.list"):
        name = os.path.basename(listing)[:-5].split(":")[0]
        with open(listing, encoding="utf-8", errors="surrogateescape") as f:
            for path in f:
                table.setdefault(path.rstrip("\n"), name)
    return table


def owner_of(path, table):
    # Debian 12 merges /bin and /lib into /usr, and dpkg records either spelling;
    # alternatives and -dev symlinks are owned under the link's name or its target's.

    for p in (os.path.normpath(path), os.path.realpath(path)):
        for variant in (p, p[4:] if p.startswith("/usr/") else "/usr" + p):
            if variant in table:
                return table[variant]
    return None


def ours(path, build_dir):
    p = os.path.realpath(path)
    return p.startswith(ROOT + os.sep) or p.startswith(os.path.realpath(build_dir) + os.sep)


def file_api_targets(build_dir):
    replies = glob.glob(os.path.join(build_dir, ".cmake/api/v1/reply/index-*.json"))
    if not replies:
        # The configuration writes the query, but CMake reads queries before it
        # configures: a tree configured once has none yet, the next run answers.
        subprocess.run(["cmake", build_dir], check=True, capture_output=True)
        replies = glob.glob(os.path.join(build_dir, ".cmake/api/v1/reply/index-*.json"))
    if not replies:
        sys.exit(f"check-packages: {build_dir} has no CMake file API reply")
    reply_dir = os.path.dirname(max(replies, key=os.path.getmtime))
    with open(max(replies, key=os.path.getmtime)) as f:
        index = json.load(f)
    codemodel = next((r for r in index.get("reply", {}).values() if isinstance(r, dict) and r.get("kind") == "codemodel"),
                     None)
    if codemodel is None:
        for client in index.get("reply", {}).values():
            if isinstance(client, dict):
                for key, r in client.items():
                    if key.startswith("codemodel") and isinstance(r, dict) and "jsonFile" in r:
                        codemodel = r
    if codemodel is None:
        sys.exit("check-packages: the file API reply has no code model")
    with open(os.path.join(reply_dir, codemodel["jsonFile"])) as f:
        model = json.load(f)
    targets = {}
    for ref in model["configurations"][0]["targets"]:
        with open(os.path.join(reply_dir, ref["jsonFile"])) as f:
            targets[ref["id"]] = json.load(f)
    return targets


@functools.lru_cache(maxsize=None)
def library_file(compiler, name):
    """The file the linker takes for -lNAME, as the compiler finds it, or None."""
    for candidate in (f"lib{name}.so", f"lib{name}.a"):
        found = subprocess.run([compiler, f"-print-file-name={candidate}"], capture_output=True,
                               text=True).stdout.strip()
        if os.path.isabs(found) and os.path.exists(found):
            return found
    return None


def linked_files(target, compiler):
    """The libraries given to the linker, as files."""
    files = []
    for fragment in target.get("link", {}).get("commandFragments", []):
        if fragment.get("role") != "libraries":
            continue
        for word in fragment["fragment"].split():
            if word.startswith("-l"):
                files.append(library_file(compiler, word[2:]) or word)
            elif word.startswith("/") and os.path.exists(word):
                files.append(word)
    return files


def headers(build_dir, target):
    """Every file the compiler's dependency files name for this target's objects."""
    objects = os.path.join(build_dir, target["paths"]["build"], "CMakeFiles", target["name"] + ".dir")
    found = set()
    for depfile in glob.glob(os.path.join(objects, "**", "*.d"), recursive=True):
        with open(depfile, encoding="utf-8", errors="surrogateescape") as f:
            text = f.read().replace("\\\n", " ")
        for rule in text.split("\n"):
            if ":" not in rule:
                continue
            for path in rule.split(":", 1)[1].split():
                if path.startswith("/"):
                    found.add(os.path.normpath(path))
                else:
                    found.add(os.path.normpath(os.path.join(build_dir, path)))
    return found, bool(glob.glob(os.path.join(objects, "**", "*.o"), recursive=True))


def cache_programs(build_dir):
    """Programs and files the configuration found (FILEPATH entries of the cache)."""
    found = {}
    with open(os.path.join(build_dir, "CMakeCache.txt"), encoding="utf-8") as f:
        for line in f:
            m = re.match(r"^([A-Za-z0-9_]+):FILEPATH=(/.*)$", line.strip())
            if m and os.path.exists(m.group(2)):
                found[m.group(1)] = m.group(2)
    return found


def main(argv):
    args, lists, without = [], [], set()
    words = iter(argv)
    for word in words:
        if word == "--list":
            lists.append(next(words, ""))
        elif word == "--without":
            without.add(next(words, ""))
        else:
            args.append(word)
    if len(args) != 2 or args[1] not in ("demo", "test"):
        sys.exit(__doc__)
    build_dir, scope = os.path.abspath(args[0]), args[1]
    if not lists:
        lists = [os.path.join(ROOT, "tools/packages/demo.txt")]
        if scope == "test":
            lists.append(os.path.join(ROOT, "tools/packages/test.txt"))
    wanted = set().union(*(read_list(p) for p in lists)) - without

    targets = file_api_targets(build_dir)
    by_name = {t["name"]: t for t in targets.values()}
    if scope == "demo":
        todo = [by_name[n]["id"] for n in DEMO_TARGETS]
        chosen = set()
        while todo:
            tid = todo.pop()
            if tid in chosen:
                continue
            chosen.add(tid)
            todo.extend(d["id"] for d in targets[tid].get("dependencies", []))
    else:
        chosen = set(targets)

    cache = cache_programs(build_dir)
    compiler = cache.get("CMAKE_CXX_COMPILER", "c++")
    # What every build runs: the compilers, the archiver and linker, pkg-config and
    # node (npm's esbuild); the test scope adds every program the configuration found.
    needs = {}
    base_programs = {"CMAKE_CXX_COMPILER", "CMAKE_C_COMPILER", "CMAKE_AR", "CMAKE_LINKER", "CMAKE_RANLIB",
                     "CMAKE_MAKE_PROGRAM", "PKG_CONFIG_EXECUTABLE"}
    for key, path in cache.items():
        if (scope == "test" or key in base_programs) and not ours(path, build_dir):
            needs.setdefault(path, f"found by the configuration as {key}")
    programs = {"node": "runs the pinned esbuild", "npm": "installs the pinned esbuild", "cmake": "configures and builds"}
    if scope == "test":
        programs.update({p: "run by the tests" for p in TEST_PROGRAMS})
    for name, why in programs.items():
        # Debian's own copy: another earlier on the PATH (a pyenv python3) is not what a bare machine has
        path = shutil.which(name, path="/usr/sbin:/usr/bin:/sbin:/bin") or shutil.which(name)
        needs.setdefault(path or f"(program {name})", why)
    unbuilt = []
    for tid in sorted(chosen):
        t = targets[tid]
        files, built = headers(build_dir, t)
        if t["type"] in ("OBJECT_LIBRARY", "STATIC_LIBRARY", "SHARED_LIBRARY", "MODULE_LIBRARY", "EXECUTABLE") \
                and t.get("sources") and not built and any(s.get("compileGroupIndex") is not None for s in t["sources"]):
            unbuilt.append(t["name"])
        for path in files:
            if not ours(path, build_dir):
                needs.setdefault(path, f"included by {t['name']}")
        for path in linked_files(t, compiler):
            if not (path.startswith("/") and ours(path, build_dir)):
                needs.setdefault(path, f"linked into {t['name']}")
    if unbuilt:
        sys.exit(f"check-packages: build {build_dir} first; these targets have no objects: {' '.join(unbuilt)}")

    packages, provides = installed_packages()
    covered = closure(wanted, packages, provides)
    covered |= closure({n for n, (_, prio) in packages.items() if prio == "required"}, packages, provides)
    table = owners()
    faults = {}
    elsewhere = {"nodejs", "npm"} if shutil.which("node") and shutil.which("npm") else set()
    for name in sorted(wanted - set(packages) - elsewhere):
        faults.setdefault(name, []).append("listed, but no such package is installed (misspelt, or set-up not run)")
    for path, why in sorted(needs.items()):
        if path.startswith("(program "):
            faults.setdefault("(not on PATH)", []).append(f"{path[9:-1]}: {why}")
            continue
        if path.startswith("-l"):
            faults.setdefault(f"(no file found for {path})", []).append(f"{path}: {why}")
            continue
        pkg = owner_of(path, table)
        if pkg is None and os.path.basename(path) in ("node", "npm"):
            continue  # set-up accepts a Node.js from elsewhere than Debian
        if pkg is None:
            faults.setdefault("(no Debian package owns it)", []).append(f"{path}: {why}")
        elif pkg not in covered:
            faults.setdefault(pkg, []).append(f"{path}: {why}")
    listed = " + ".join(os.path.relpath(p, ROOT) for p in lists)
    if faults:
        print(f"check-packages: the {scope} build needs what {listed} does not bring"
              + (f" (without {', '.join(sorted(without))})" if without else "") + ":")
        for pkg, paths in sorted(faults.items()):
            print(f"  {pkg}")
            for line in paths[:5]:
                print(f"    {line}")
            if len(paths) > 5:
                print(f"    ... and {len(paths) - 5} more")
        return 1
    print(f"check-packages: {len(needs)} headers, libraries and programs of the {scope} build "
          f"({len(chosen)} targets) come from {listed} or the base system")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
