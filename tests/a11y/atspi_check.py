#!/usr/bin/python3
"""Drives a running Tarnwick through AT-SPI, as a screen reader or a switch
user would: it finds controls by role and name, presses them through their
actions and reads their states back from the accessibility bus.

Each step is one function; a step that fails is reported and the steps after
it still run unless they need what it should have brought about. Exit 0 when
every step passed, 1 otherwise.

Started by run_atspi_check.sh, which provides the display, the buses and the
application."""

import argparse
import os
import sys
import time
import traceback

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import Atspi, GLib  # noqa: E402
import pyatspi  # noqa: E402

APP_NAME = "Tarnwick"
APP_TIMEOUT = 20.0
WAIT_TIMEOUT = 15.0
POLL = 0.1
# Far deeper than any window of the application; a cycle in a broken tree
# ends here instead of hanging the check.
MAX_DEPTH = 40
MAX_NODES = 20000

# What a user operates. Each of these has to tell a listener what it is
# called; a control that shows up as one of WRONG_ROLES has no role at all.
CONTROL_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX,
    pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT,
    pyatspi.ROLE_LIST, pyatspi.ROLE_LIST_ITEM, pyatspi.ROLE_MENU_ITEM,
    pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_SPIN_BUTTON, pyatspi.ROLE_SLIDER, pyatspi.ROLE_PAGE_TAB,
}
WRONG_ROLES = {pyatspi.ROLE_FILLER, pyatspi.ROLE_UNKNOWN, pyatspi.ROLE_PANEL}
# Qt offers SetFocus on everything that takes focus; only other actions
# make a node something to operate.
PASSIVE_ACTIONS = {"setfocus"}

KEYSYMS = {"Return": 0xFF0D, "space": 0x20, "Tab": 0xFF09, "Escape": 0xFF1B, "Right": 0xFF53}
# The list of what was found, and what its rows are called there.
FILES = "Items"


class StepFailure(Exception):
    pass


# --- reading the tree ------------------------------------------------------

def safe(call, default=None):
    """What the call returns, or default when the object died meanwhile (or
    was never found: node None)."""
    try:
        return call()
    except (GLib.GError, NotImplementedError, RuntimeError, AttributeError, TypeError):
        return default


def role(node):
    return safe(lambda: node.getRole(), pyatspi.ROLE_INVALID)


def role_name(node):
    return safe(lambda: node.getRoleName(), "?") or "?"


def name(node):
    return safe(lambda: node.name, "") or ""


def states(node):
    found = safe(lambda: node.getState().getStates(), [])
    return set(found)


def has_state(node, state):
    return state in states(node)


def state_names(node):
    return sorted(pyatspi.STATE_VALUE_TO_NAME.get(s, str(int(s))) for s in states(node))


def action_names(node):
    action = safe(lambda: node.queryAction())
    if action is None:
        return []
    count = safe(lambda: action.nActions, 0) or 0
    return [safe(lambda i=i: action.getName(i), "") or "" for i in range(count)]


def children(node):
    count = safe(lambda: node.childCount, 0) or 0
    for i in range(count):
        child = safe(lambda i=i: node.getChildAtIndex(i))
        if child is not None:
            yield child


def walk(root, max_depth=MAX_DEPTH):
    """(node, depth) for root and everything under it, depth first."""
    stack = [(root, 0)]
    seen = 0
    while stack and seen < MAX_NODES:
        node, depth = stack.pop()
        seen += 1
        yield node, depth
        if depth < max_depth:
            stack.extend(reversed([(c, depth + 1) for c in children(node)]))


def find_all(root, role_=None, name_=None, showing=False, predicate=None):
    found = []
    for node, _ in walk(root):
        if role_ is not None and role(node) != role_:
            continue
        if name_ is not None and name(node) != name_:
            continue
        if showing and not has_state(node, pyatspi.STATE_SHOWING):
            continue
        if predicate is not None and not predicate(node):
            continue
        found.append(node)
    return found


def find(root, role_=None, name_=None, showing=False, predicate=None):
    nodes = find_all(root, role_, name_, showing, predicate)
    return nodes[0] if nodes else None


def describe(node):
    text = f"{role_name(node)} {name(node)!r}"
    description = safe(lambda: node.description, "")
    if description:
        text += f" ({description!r})"
    return text


def summary(node):
    """Role, name, description, [states] and {actions}."""
    line = describe(node) + " [" + ", ".join(state_names(node)) + "]"
    actions = action_names(node)
    if actions:
        line += " {" + ", ".join(actions) + "}"
    return line


def dump(root, max_depth=MAX_DEPTH):
    return "\n".join("  " * depth + summary(node) for node, depth in walk(root, max_depth))


# --- acting ----------------------------------------------------------------

def do_action(node, action_name):
    if node is None:
        raise StepFailure(f"nothing to do {action_name} on: the control went away")
    action = safe(lambda: node.queryAction())
    if action is None:
        raise StepFailure(f"{describe(node)} has no actions")
    names = action_names(node)
    for i, found in enumerate(names):
        if found.lower() == action_name.lower():
            if not safe(lambda: action.doAction(i), False):
                raise StepFailure(f"{describe(node)} refused its {action_name} action")
            return
    raise StepFailure(f"{describe(node)} has no {action_name} action, only {names}")


def pump(seconds):
    """Lets the events a listener waits for arrive while time passes."""
    context = GLib.MainContext.default()
    end = time.monotonic() + seconds
    while True:
        while context.pending():
            context.iteration(False)
        left = end - time.monotonic()
        if left <= 0:
            return
        time.sleep(min(left, 0.02))


class Heard:
    """The events of one kind the application sends, as a screen reader
    hears them: (source name, detail1) pairs."""

    def __init__(self, kind):
        self.kind = kind
        self.events = []
        self._listener = lambda event: self.events.append((name(event.source), event.detail1))
        pyatspi.Registry.registerEventListener(self._listener, kind)

    def stop(self):
        safe(lambda: pyatspi.Registry.deregisterEventListener(self._listener, self.kind))


def press_key(keysym_name):
    pyatspi.Registry.generateKeyboardEvent(KEYSYMS[keysym_name], None, pyatspi.KEY_SYM)


# --- the application -------------------------------------------------------

class Session:
    def __init__(self, pid):
        self.pid = pid
        self.app = None
        self.dump_trees = False
        self.failures = []
        self.current_step = ""

    def alive(self):
        try:
            os.kill(self.pid, 0)
        except ProcessLookupError:
            return False
        except PermissionError:
            return True
        # A zombie has ended too.
        try:
            with open(f"/proc/{self.pid}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] != "Z"
        except OSError:
            return False

    def find_application(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if name(app) == APP_NAME and safe(lambda: app.get_process_id()) == self.pid:
                return app
        return None

    def fresh(self):
        """The application's tree as it is now, not as libatspi cached it."""
        safe(lambda: self.app.clear_cache())
        return self.app

    def wait_until(self, what, probe, where=None, timeout=WAIT_TIMEOUT):
        """Polls probe() until it returns something true and returns that.
        On time-out fails with what was waited for and the tree under
        where() (the whole application by default)."""
        deadline = time.monotonic() + timeout
        while True:
            if not self.alive():
                raise StepFailure(f"the application ended while waiting for {what}")
            result = safe(probe)
            if result:
                return result
            if time.monotonic() > deadline:
                break
            pump(POLL)
        root = safe(where) if where else None
        root = root or self.fresh()
        raise StepFailure(f"waited {timeout:.0f} s for {what}; the tree under "
                          f"{describe(root)} was:\n{dump(root)}")

    def check(self, label, ok, detail=""):
        """One checked fact of the current step, reported at once; the step
        goes on after a failed one so that all of its faults are seen."""
        if ok:
            print(f"PASS {self.current_step}: {label}", flush=True)
        else:
            print(f"FAIL {self.current_step}: {label}", flush=True)
            self.failures.append(f"{self.current_step}: {label}" + (f"\n{detail}" if detail else ""))
        return ok

    def show_tree(self, title, root=None):
        if self.dump_trees:
            root = root or self.fresh()
            print(f"--- accessible tree, {title}:\n{dump(root)}\n---", flush=True)


def unnamed_or_roleless_controls(root):
    """Every showing control with no name, or with a role that says nothing
    of what it does, as lines for a report."""
    faults = []
    for node, _ in walk(root):
        if not has_state(node, pyatspi.STATE_SHOWING):
            continue
        node_role = role(node)
        actions = {a.lower() for a in action_names(node)}
        if node_role in CONTROL_ROLES:
            if not name(node).strip():
                faults.append(f"no name: {summary(node)}")
        elif node_role in WRONG_ROLES and (actions - PASSIVE_ACTIONS
                                           or has_state(node, pyatspi.STATE_FOCUSABLE)):
            faults.append(f"no role: {summary(node)}")
    return faults


def find_frame(session, title_start):
    for top in children(session.fresh()):
        if role(top) == pyatspi.ROLE_FRAME and name(top).startswith(title_start):
            return top
    return None


# --- the steps -------------------------------------------------------------

def step_home(session):
    """The window as it opens: every control can be found by name, and the
    scan starts from a real button."""
    frame = session.wait_until(
        f'a showing frame named "{APP_NAME}" with a control named "Scan"',
        lambda: next((top for top in children(session.fresh())
                      if role(top) == pyatspi.ROLE_FRAME and name(top) == APP_NAME
                      and has_state(top, pyatspi.STATE_SHOWING)
                      and find(top, name_="Scan", showing=True)), None))
    session.show_tree("home view", frame)
    faults = unnamed_or_roleless_controls(frame)
    session.check("every control named", not faults, "\n".join(faults))
    scan = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Scan", showing=True)
    if scan is None:
        others = [summary(n) for n in find_all(frame, name_="Scan")]
        session.check('a push button named "Scan"', False,
                      "what is named Scan: " + ("; ".join(others) or "nothing"))
    else:
        session.check('a push button named "Scan" with a Press action',
                      "press" in {a.lower() for a in action_names(scan)},
                      f"its actions: {action_names(scan)}")


def focused_control(session):
    frame = find_frame(session, APP_NAME)
    return find(frame, predicate=lambda n: has_state(n, pyatspi.STATE_FOCUSED)
                and role(n) != pyatspi.ROLE_FRAME) if frame else None


def step_home_tab_order(session):
    """Tab goes as the eye reads the home view: the round button, the
    button below it, the menu button at the top right, Preferences under
    it, and round to the button again."""
    expected = ["Scan", "Scan Other Folders...", "Main Menu", "Preferences", "Scan"]
    session.wait_until('the focus on "Scan"', lambda: name(focused_control(session)) == "Scan")
    walked = ["Scan"]
    for wanted in expected[1:]:
        press_key("Tab")
        try:
            session.wait_until(f'the focus on "{wanted}"', lambda: name(focused_control(session)) == wanted,
                               timeout=5)
        except StepFailure:
            pass
        walked.append(name(focused_control(session)))
    session.check("Tab order " + " > ".join(expected), walked == expected, "walked: " + " > ".join(walked))


def results_ready(session):
    """The two lists of the results, once the categories have rows."""
    app = session.fresh()
    categories = find(app, pyatspi.ROLE_LIST, "Categories", showing=True)
    files = find(app, pyatspi.ROLE_LIST, "Items", showing=True)
    if categories is None or files is None:
        return None
    if not any(role(c) == pyatspi.ROLE_LIST_ITEM for c in children(categories)):
        return None
    return categories, files


def dialog_with(session, button):
    """The dialog or alert of the application that shows a push button so
    named, or None."""
    for top in children(session.fresh()):
        if role(top) in (pyatspi.ROLE_DIALOG, pyatspi.ROLE_ALERT) and has_state(top, pyatspi.STATE_SHOWING):
            if find(top, pyatspi.ROLE_PUSH_BUTTON, button, showing=True) is not None:
                return top
    return None


def step_scan(session):
    """Scan pressed through its action, the question about the Downloads
    folder answered the same way, and the results shown."""
    frame = session.wait_until(f'the frame "{APP_NAME}"',
                               lambda: find_frame(session, APP_NAME))
    scan = find(frame, pyatspi.ROLE_PUSH_BUTTON, "Scan", showing=True)
    if scan is None:
        raise StepFailure('no showing push button "Scan" to press')
    do_action(scan, "Press")
    print(f"PASS {session.current_step}: Scan pressed", flush=True)

    def allow_or_results():
        question = dialog_with(session, "Allow")
        if question is not None:
            return ("allow", question)
        ready = results_ready(session)
        return ("results", ready) if ready else None

    kind, found = session.wait_until(
        f'a dialog with a push button "Allow", or the lists "Categories" and "{FILES}"',
        allow_or_results)
    if kind == "allow":
        session.show_tree("the question about Downloads", found)
        faults = unnamed_or_roleless_controls(found)
        session.check("every control of the question named", not faults, "\n".join(faults))
        do_action(find(found, pyatspi.ROLE_PUSH_BUTTON, "Allow", showing=True), "Press")
        print(f"PASS {session.current_step}: Downloads access allowed", flush=True)
        session.wait_until("the question about the Downloads folder to close",
                           lambda: dialog_with(session, "Allow") is None)
    session.wait_until(
        f'a list "Categories" with items and a list "{FILES}"', lambda: results_ready(session))
    session.check(f'lists "Categories" and "{FILES}" shown', True)
    session.show_tree("after the scan")


def step_results(session):
    """The results say what they are as the focus comes in, the focus starts
    at the categories, and every control is named."""
    frame = find_frame(session, APP_NAME)
    session.check(f'the window is named "{APP_NAME}" while the results show', frame is not None,
                  "frames: " + "; ".join(describe(t) for t in children(session.fresh())))
    region = find(session.fresh(), pyatspi.ROLE_PANEL,
                  predicate=lambda n: name(n).startswith("Scan Results, Downloads, "))
    session.check('a region named "Scan Results, Downloads, <size>"',
                  region is not None and name(region)[-1:] == "B", describe(region) if region else "")
    categories = find(session.fresh(), pyatspi.ROLE_LIST, "Categories", showing=True)
    focused = session.wait_until(
        'the focus in the list "Categories"',
        lambda: has_state(categories, pyatspi.STATE_FOCUSED)
        or any(has_state(c, pyatspi.STATE_FOCUSED) for c in children(categories)),
        lambda: categories)
    # Nothing takes it away afterwards.
    pump(1.0)
    still = has_state(categories, pyatspi.STATE_FOCUSED) or any(
        has_state(c, pyatspi.STATE_FOCUSED) for c in children(categories))
    session.check('the focus starts and stays in "Categories"', focused and still,
                  "focused now: " + "; ".join(describe(n) for n in find_all(
                      session.fresh(), predicate=lambda n: has_state(n, pyatspi.STATE_FOCUSED))))
    faults = unnamed_or_roleless_controls(frame or session.fresh())
    session.check("every control named", not faults, "\n".join(faults))


def file_rows(session):
    files = find(session.fresh(), pyatspi.ROLE_LIST, FILES, showing=True)
    if files is None:
        return []
    return list(children(files))


def step_check_file(session):
    """A file is checked and unchecked through its Toggle action; a screen
    reader is told each change and reads the state it left.

    Qt 6.4's bridge drops the "checkable" state of every object (of Select
    All too), so a file row is a check box in its list: readers say
    "checked" and "not checked" of that role."""
    files_list = lambda: find(session.fresh(), pyatspi.ROLE_LIST, FILES)
    rows = session.wait_until(f'a showing list "{FILES}" with rows', lambda: file_rows(session), files_list)
    first = rows[0]
    row_name = name(first)
    if not session.check(f"first file {row_name!r} a check box, not checked",
                         role(first) == pyatspi.ROLE_CHECK_BOX and not has_state(first, pyatspi.STATE_CHECKED),
                         summary(first)):
        return

    def row():
        return next(iter(file_rows(session)), None)

    heard = Heard("object:state-changed:checked")
    try:
        do_action(first, "Toggle")
        session.wait_until(f"{row_name!r} to be checked",
                           lambda: has_state(row(), pyatspi.STATE_CHECKED), files_list)
        session.wait_until(f'"checked" said of {row_name!r}',
                           lambda: (row_name, 1) in heard.events, files_list)
        session.check(f"{row_name!r} checked by Toggle, and said so", True)
        do_action(row(), "Toggle")
        session.wait_until(f"{row_name!r} to be unchecked",
                           lambda: (r := row()) is not None and not has_state(r, pyatspi.STATE_CHECKED),
                           files_list)
        session.wait_until(f'"not checked" said of {row_name!r}',
                           lambda: (row_name, 0) in heard.events, files_list)
        session.check(f"{row_name!r} unchecked by a second Toggle, and said so", True)
    finally:
        heard.stop()


def step_categories(session):
    """Categories are chosen, not checked: selectable rows without Toggle,
    and choosing one through its action shows its files."""
    categories = find(session.fresh(), pyatspi.ROLE_LIST, "Categories", showing=True)
    if categories is None:
        raise StepFailure('no showing list "Categories"')
    rows = [c for c in children(categories) if role(c) == pyatspi.ROLE_LIST_ITEM]
    if not rows:
        raise StepFailure(f'the list "Categories" has no items:\n{dump(categories)}')
    unselectable = [describe(r) for r in rows if not has_state(r, pyatspi.STATE_SELECTABLE)]
    toggling = [describe(r) for r in rows if "toggle" in {a.lower() for a in action_names(r)}]
    session.check(f"{len(rows)} categories selectable", not unselectable,
                  "not selectable: " + "; ".join(unselectable))
    session.check("no category has a Toggle action", not toggling,
                  "with Toggle: " + "; ".join(toggling))
    archives = next((r for r in rows if name(r).startswith("Archives,")), None)
    if archives is None:
        raise StepFailure("no category Archives")
    do_action(archives, "SetFocus")
    session.wait_until(f'"archive.zip" alone in "{FILES}"',
                       lambda: [name(r).split(",")[0] for r in file_rows(session)] == ["archive.zip"])
    session.check("Archives chosen through its action shows its file", has_state(archives, pyatspi.STATE_SELECTED))
    images = next(r for r in children(categories) if name(r).startswith("Images,"))
    do_action(images, "SetFocus")
    session.wait_until(f'"photo.jpg" in "{FILES}"',
                       lambda: [name(r).split(",")[0] for r in file_rows(session)] == ["photo.jpg"])


def delete_button(session):
    """The results' Delete button, once checked items enable it."""
    return session.wait_until('an enabled push button "Delete"', lambda: find(
        find_frame(session, APP_NAME), pyatspi.ROLE_PUSH_BUTTON, "Delete", showing=True,
        predicate=lambda n: has_state(n, pyatspi.STATE_ENABLED)))


def step_delete(session):
    """Enter in the delete question cancels: nothing is deleted. The Delete
    button of the question still deletes."""
    photo = os.path.join(os.environ["HOME"], "Downloads", "photo.jpg")
    rows = file_rows(session)
    if not rows or not name(rows[0]).startswith("photo.jpg,"):
        raise StepFailure(f'"photo.jpg" is not the row shown: {[name(r) for r in rows]}')
    do_action(rows[0], "Toggle")
    session.wait_until('"photo.jpg" checked', lambda: has_state(file_rows(session)[0], pyatspi.STATE_CHECKED))
    do_action(delete_button(session), "Press")
    question = session.wait_until("the delete question", lambda: dialog_with(session, "Cancel"))
    session.show_tree("the delete question", question)
    faults = unnamed_or_roleless_controls(question)
    session.check("every control of the question named", not faults, "\n".join(faults))
    cancel = find(question, pyatspi.ROLE_PUSH_BUTTON, "Cancel", showing=True)
    confirm = find(question, pyatspi.ROLE_PUSH_BUTTON, "Delete", showing=True)
    session.check("Cancel is the default button, not Delete",
                  has_state(cancel, pyatspi.STATE_IS_DEFAULT) and not has_state(confirm, pyatspi.STATE_IS_DEFAULT),
                  f"{summary(cancel)}\n{summary(confirm)}")
    # Enter, as a user presses it: to the window that has the keyboard.
    session.wait_until("the question to have the keyboard",
                       lambda: has_state(question, pyatspi.STATE_ACTIVE)
                       or any(has_state(n, pyatspi.STATE_FOCUSED) for n, _ in walk(question)))
    press_key("Return")
    session.wait_until("the question to close", lambda: dialog_with(session, "Cancel") is None)
    pump(0.5)
    session.check("Enter cancelled: photo.jpg is still there, and still listed",
                  os.path.exists(photo) and bool(file_rows(session))
                  and name(file_rows(session)[0]).startswith("photo.jpg,"))
    # The question's own Delete still deletes.
    do_action(delete_button(session), "Press")
    question = session.wait_until("the delete question again", lambda: dialog_with(session, "Cancel"))
    do_action(find(question, pyatspi.ROLE_PUSH_BUTTON, "Delete", showing=True), "Press")
    session.wait_until("photo.jpg to be deleted", lambda: not os.path.exists(photo))
    session.check("the question's Delete deleted photo.jpg", True)


def open_from_menu(session, item, title):
    menu_item = find(session.fresh(), pyatspi.ROLE_MENU_ITEM, item)
    if menu_item is None:
        raise StepFailure(f'no menu item "{item}" under the main menu:\n{dump(find_frame(session, APP_NAME))}')
    do_action(menu_item, "Press")
    return session.wait_until(f'a showing frame or dialog "{title}"', lambda: next(
        (t for t in children(session.fresh()) if role(t) in (pyatspi.ROLE_FRAME, pyatspi.ROLE_DIALOG)
         and name(t) == title and has_state(t, pyatspi.STATE_SHOWING)), None))


def step_preferences(session):
    """Preferences: a window of its own, reached through the main menu's
    tree, every control named."""
    window = open_from_menu(session, "Preferences…", "Preferences")
    session.show_tree("Preferences", window)
    faults = unnamed_or_roleless_controls(window)
    session.check("every control named", not faults, "\n".join(faults))
    press_key("Escape")
    session.wait_until("Preferences to close", lambda: not has_state(window, pyatspi.STATE_SHOWING))


def step_saved_space(session):
    """Saved Space: its numbers are read, the ring takes the focus and the
    arrow keys move its popover from slot to slot."""
    window = open_from_menu(session, "Saved Space", "Saved Space")
    session.show_tree("Saved Space", window)
    faults = unnamed_or_roleless_controls(window)
    session.check("every control named", not faults, "\n".join(faults))
    lines = [name(n) for n in find_all(window, pyatspi.ROLE_LABEL)]
    pictures = next((line for line in lines if line.startswith("Pictures, ")), "")
    session.check('the legend reads "Pictures, <what photo.jpg freed>"',
                  pictures and not pictures.endswith(" 0 Bytes"), "labels: " + "; ".join(lines))
    ring = find(window, pyatspi.ROLE_CHART)
    if ring is None:
        raise StepFailure(f"no chart in Saved Space:\n{dump(window)}")
    if not has_state(ring, pyatspi.STATE_FOCUSED):
        do_action(ring, "SetFocus")
    session.wait_until("the ring to have the focus", lambda: has_state(ring, pyatspi.STATE_FOCUSED),
                       lambda: window)
    press_key("Right")
    session.wait_until(f'the ring named "Saved Space: {pictures}"',
                       lambda: name(ring) == f"Saved Space: {pictures}", lambda: window)
    session.check("the arrow key names a slot", True)
    press_key("Escape")


# Each step with the earlier steps whose outcome it builds on.
STEPS = [
    ("home", step_home, []),
    ("home tab order", step_home_tab_order, ["home"]),
    ("scan", step_scan, []),
    ("results", step_results, ["scan"]),
    ("check a file", step_check_file, ["scan"]),
    ("categories", step_categories, ["scan"]),
    ("delete", step_delete, ["scan", "categories"]),
    ("preferences", step_preferences, []),
    ("saved space", step_saved_space, ["delete"]),
]


def run(session):
    failed_steps = set()
    for label, step, needs in STEPS:
        session.current_step = label
        unmet = [n for n in needs if n in failed_steps]
        if unmet:
            print(f"SKIP {label}: needs {', '.join(unmet)}", flush=True)
            failed_steps.add(label)
            continue
        before = len(session.failures)
        if not session.alive():
            session.check("the application is running", False)
        else:
            try:
                step(session)
            except StepFailure as failure:
                print(f"FAIL {label}: {str(failure).splitlines()[0]}", flush=True)
                session.failures.append(f"{label}: {failure}")
            except Exception:  # a fault of the step itself; the others still run
                print(f"FAIL {label}: raised", flush=True)
                session.failures.append(f"{label}: raised\n{traceback.format_exc()}")
        if len(session.failures) > before:
            failed_steps.add(label)
    return failed_steps


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--pid", type=int, required=True, help="the application's process")
    parser.add_argument("--dump", action="store_true", help="print the accessible trees")
    args = parser.parse_args()

    session = Session(args.pid)
    session.dump_trees = args.dump
    deadline = time.monotonic() + APP_TIMEOUT
    while session.app is None:
        if not session.alive():
            print("FAIL start: the application ended before it showed on the accessibility bus")
            return 1
        if time.monotonic() > deadline:
            desktop = safe(lambda: pyatspi.Registry.getDesktop(0))
            seen = [f"{name(a)!r} (pid {safe(lambda: a.get_process_id())})"
                    for a in children(desktop)]
            print(f"FAIL start: no application {APP_NAME!r} with pid {args.pid} on the desktop "
                  f"after {APP_TIMEOUT:.0f} s; there were: {', '.join(seen) or 'none'}")
            return 1
        session.app = safe(session.find_application)
        if session.app is None:
            time.sleep(POLL)
    # States change under the check; the cache would answer with old ones.
    safe(lambda: session.app.set_cache_mask(Atspi.Cache.NONE))
    print(f"PASS start: {APP_NAME} on the accessibility bus", flush=True)

    failed = run(session)
    print(f"atspi_check: {len(STEPS) - len(failed)} of {len(STEPS)} steps passed", flush=True)
    if session.failures:
        print("\nWhat failed:", file=sys.stderr)
        for failure in session.failures:
            print(f"- {failure}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
