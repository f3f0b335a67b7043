/*
 * Lets owners share lists and projects, lets invited people accept or decline, and manages the
 * members of a project. Both sides work on the same share records, which move from "pending" to
 * "accepted" or "declined". Each handler first finds the share or container and checks the
 * caller's right to it, then changes the record. When access starts, ends or changes role, rows or
 * deletions are also queued through RowStore for the person's next pull. Project membership is an
 * accepted share, so adding and removing members uses the same functions.
 */
#include "test_server/json_access.h"
#include "test_server/organisations.h"
#include "test_server/routes.h"
#include "test_server/rows.h"
#include "test_server/shares.h"
#include "test_server/users.h"
#include "platform/uuid.h"

#include <set>

namespace tavrik::testserver {

namespace {

// The list or project that a request names; only its owner manages who else has access.
std::string ownedContainer(Call& call, const std::optional<std::string>& listId,
                           const std::optional<std::string>& projectId)
{
    // Equal means both were given or neither, and each is refused. Past this point exactly one id
    // is set, so reading `projectId` when there is no list is valid.
    if (listId.has_value() == projectId.has_value())
        throw badRequest("Give either a list or a project.");
    const std::string container =
        listId ? containerName("list", *listId) : containerName("project", *projectId);
    // A container that does not exist has no owner and so differs from the user's id. It gets the
    // same answer as somebody else's container.
    if (RowStore(call.context).ownerOf(container) != call.user())
        throw notFound();
    return container;
}

// A missing key and an explicit null both count as not given; any other value that is not a string
// is an error rather than being ignored.
std::optional<std::string> optionalText(const Json& body, const std::string& key)
{
    if (!body.contains(key) || body[key].is_null())
        return std::nullopt;
    if (!body[key].is_string())
        throw fieldError(key, "Not a valid string.");
    return body[key].get<std::string>();
}

std::string roleFrom(const Json& body)
{
    const std::string role = stringAt(body, "role");
    if (role != "editor" && role != "viewer")
        throw fieldError("role", "\"" + role + "\" is not a valid choice.");
    return role;
}

// Somebody else's share is reported as not found, just like an unknown id. The person who received
// the share is not its owner and is refused here too; they use decline instead.
Share ownShare(Call& call)
{
    const auto share = findShare(call.context, call.arg(1));
    if (!share || share->ownerId != call.user())
        throw notFound();
    return *share;
}

void listShares(Call& call)
{
    const std::string container = ownedContainer(call, call.query("list"), call.query("project"));
    Json shares = Json::array();
    for (const Share& share : sharesOf(call.context, container))
        shares.push_back(shareJson(call.context, share));
    call.json(200, shares);
}

void createShare(Call& call)
{
    ServerContext& context = call.context;
    const Json body = call.body();
    const std::string container =
        ownedContainer(call, optionalText(body, "list"), optionalText(body, "project"));
    const std::string role = roleFrom(body);
    std::optional<User> person;
    std::string email;
    if (body.contains("user")) {
        // The lookup also fills `person`, and it runs only after the value is known to be an
        // integer. Past this check `person` is set whenever the body has a "user", which the
        // acceptShare call below relies on.
        if (!body["user"].is_number_integer() || !(person = findUser(context, body["user"].get<qint64>())))
            throw fieldError("user", "No such user.");
        email = person->email;
    } else {
        email = normaliseEmail(optionalText(body, "email").value_or(""));
        if (!isValidEmail(email))
            throw fieldError("email", "Enter a valid e-mail address.");
        person = findUserByEmail(context, email);
    }
    if (person && person->id == call.user())
        throw badRequest("You cannot share with yourself.");

    // One address has one share per container: a repeated request finds the old record and keeps
    // its id, status and creation time. Only the role is then taken from the new request.
    Share share = findShareFor(context, container, email)
                      .value_or(Share{newUuidV4().toStdString(),
                                      call.user(),
                                      container,
                                      email,
                                      std::nullopt,
                                      role,
                                      "pending",
                                      {},
                                      context.nowMs()});
    share.role = role;
    // Ties the invitation to the account if the address already has one. From then on
    // invitationFor compares the user id and no longer the address.
    if (person && !share.userId)
        share.userId = person->id;
    // Adding a known person grants access at once; an address gets an invitation to accept.
    if (body.contains("user") && share.status != "accepted")
        acceptShare(context, share, person->id);
    else
        saveShare(context, share);
    call.json(201, shareJson(context, share));
}

void updateShare(Call& call)
{
    Share share = ownShare(call);
    share.role = roleFrom(call.body());
    saveShare(call.context, share);
    // The role is kept in the share, so changing it alone gives no synced row a new sequence
    // number. Saving the list or project row again brings it into the member's next pull. A
    // pending share has nobody to tell yet.
    if (share.status == "accepted") {
        RowStore rows(call.context);
        if (auto item = rows.findContainer(share.container))
            rows.save(*item);
    }
    call.json(200, shareJson(call.context, share));
}

void deleteShare(Call& call)
{
    removeShare(call.context, ownShare(call));
    call.noContent();
}

// An invitation tied to an account is open to that account alone. Until then, it is open to
// whoever is signed in with the invited address. The status is not checked, so accept and decline
// must each handle a share that was already answered.
Share invitationFor(Call& call)
{
    auto share = findShare(call.context, call.arg(1));
    const auto me = findUser(call.context, call.user());
    if (!share || !me || (share->userId ? *share->userId != me->id : share->email != me->email))
        throw notFound();
    return *share;
}

void invitations(Call& call)
{
    const auto me = findUser(call.context, call.user());
    RowStore rows(call.context);
    Json list = Json::array();
    for (const auto& row : call.context.sql().select(
             QStringLiteral("SELECT id FROM shares WHERE status = 'pending' AND (user_id = ? OR email = ?) "
                            "ORDER BY created_at, rowid"),
             {call.user(), QString::fromStdString(me ? me->email : std::string())})) {
        // The id was just read from the same table while the handler holds the context's mutex, so
        // the share is sure to be found.
        const Share share = *findShare(call.context, sql::textOf(row.at(0)).toStdString());
        const auto item = rows.findContainer(share.container);
        list.push_back({{"id", share.id},
                        {"kind", splitContainer(share.container).kind},
                        {"name", item ? item->row.value("name", Json()) : Json()},
                        {"owner_name", nameOfUser(call.context, share.ownerId)},
                        {"role", share.role}});
    }
    call.json(200, list);
}

void accept(Call& call)
{
    Share share = invitationFor(call);
    // Accepting a second time changes nothing and avoids sending all the container's rows again.
    if (share.status != "accepted")
        acceptShare(call.context, share, call.user());
    call.json(200, shareJson(call.context, share));
}

void decline(Call& call)
{
    Share share = invitationFor(call);
    // The old status has to be read before it is overwritten below. For an accepted share,
    // declining means leaving, so the rows already pulled must be deleted on the person's devices.
    if (share.status == "accepted")
        RowStore(call.context).revoke(call.user(), share.container);
    share.status = "declined";
    // The record stays as "declined" instead of being deleted, and is now tied to this account
    // even if it was sent only to an address.
    share.userId = call.user();
    saveShare(call.context, share);
    call.json(200, shareJson(call.context, share));
}

// Members of a project: its owner and everybody with an accepted share of it.
Json projectMembers(Call& call, const std::string& projectId)
{
    ServerContext& context = call.context;
    RowStore rows(context);
    const std::string container = containerName("project", projectId);
    const auto project = rows.find("project", projectId);
    // The member handlers call this function before anything else and depend on this check to turn
    // away users who have no access to the project.
    if (!project || project->deleted || !rows.roleIn(call.user(), container))
        throw notFound();
    // The project's owner may manage members, and so may an admin of the owner's organisation.
    // Such an admin must already have a role in the project, since the check above comes first.
    const bool canManage =
        project->ownerId == call.user() ||
        (isOrganisationAdmin(context, call.user()) &&
         organisationIdOf(context, call.user()) == organisationIdOf(context, project->ownerId));

    Json members = Json::array();
    // Starts with the owner, who has no share, so that the owner is never offered as a candidate.
    std::set<qint64> memberIds = {project->ownerId};
    if (const auto owner = findUser(context, project->ownerId))
        members.push_back({{"user", userSummary(*owner)}, {"role", "owner"}, {"department", nullptr}});
    for (const Share& share : sharesOf(context, container)) {
        const auto user = share.userId ? findUser(context, *share.userId) : std::nullopt;
        // People with a pending or declined share are not members. They are not added to
        // `memberIds` either, so they can still appear among the candidates.
        if (share.status != "accepted" || !user)
            continue;
        memberIds.insert(user->id);
        const auto department = findDepartment(context, share.department);
        members.push_back(
            {{"user", userSummary(*user)},
             {"role", share.role},
             {"department", department ? Json{{"id", department->id}, {"name", department->name}} : Json()}});
    }

    Json candidates = Json::array();
    // Candidates come from the caller's departments and are left empty for those who cannot
    // manage. A department stays listed when all its people are already members, with no users,
    // and a person in two departments appears under both.
    if (canManage) {
        for (const auto& department : departmentsOf(context, call.user())) {
            Json users = Json::array();
            for (const DepartmentMember& member :
                 departmentMembers(context, department["id"].get<std::string>())) {
                const auto user =
                    memberIds.contains(member.userId) ? std::nullopt : findUser(context, member.userId);
                if (user)
                    users.push_back(userSummary(*user));
            }
            candidates.push_back(
                {{"department", {{"id", department["id"]}, {"name", department["name"]}}}, {"users", users}});
        }
    }
    return {{"members", members}, {"candidates", candidates}, {"can_manage", canManage}};
}

void listMembers(Call& call)
{
    call.json(200, projectMembers(call, call.arg(1)));
}

void addMember(Call& call)
{
    ServerContext& context = call.context;
    const std::string projectId = call.arg(1);
    if (!projectMembers(call, projectId)["can_manage"].get<bool>())
        throw forbidden();
    const Json body = call.body();
    const auto user = body.value("user", Json()).is_number_integer()
                          ? findUser(context, body["user"].get<qint64>())
                          : std::nullopt;
    if (!user)
        throw fieldError("user", "No such user.");
    const std::string container = containerName("project", projectId);
    if (RowStore(context).ownerOf(container) == user->id)
        throw badRequest("The owner is already a member.");
    // The owner of a new share is the project's owner, not the caller, who may be an admin.
    // ownShare compares against this field, so the project's owner can later change or delete the
    // share. A new member starts as an editor; an existing share keeps its role.
    Share share = findShareFor(context, container, user->email)
                      .value_or(Share{newUuidV4().toStdString(),
                                      *RowStore(context).ownerOf(container),
                                      container,
                                      user->email,
                                      std::nullopt,
                                      "editor",
                                      "pending",
                                      {},
                                      context.nowMs()});
    // Set before either call below, because both save the share. Leaving the department out clears
    // it, also for somebody who is already a member.
    share.department = optionalText(body, "department").value_or("");
    // Adding a member again only updates the department: the rows were sent when access began and
    // are not sent again.
    if (share.status == "accepted")
        saveShare(context, share);
    else
        acceptShare(context, share, user->id);
    call.json(201, projectMembers(call, projectId));
}

void removeMember(Call& call)
{
    const std::string projectId = call.arg(1);
    if (!projectMembers(call, projectId)["can_manage"].get<bool>())
        throw forbidden();
    const auto user = findUser(call.context, std::stoll(call.arg(2)));
    // Shares are looked up by address, so the user id from the path is first turned into the
    // account's e-mail. An unknown user and a user without a share get the same answer.
    const auto share =
        user ? findShareFor(call.context, containerName("project", projectId), user->email) : std::nullopt;
    if (!share)
        throw notFound();
    removeShare(call.context, *share);
    call.json(200, projectMembers(call, projectId));
}

} // namespace

// Each bracketed part of a path reaches its handler through call.arg, counted from 1. No GET route
// takes a share id, so "invitations" cannot be mistaken for one.
void addSharingRoutes(Router& router)
{
    router.get(api("/shares/"), Access::SignedIn, listShares);
    router.post(api("/shares/"), Access::SignedIn, createShare);
    router.get(api("/shares/invitations/"), Access::SignedIn, invitations);
    router.patch(api("/shares/([^/]+)/"), Access::SignedIn, updateShare);
    router.del(api("/shares/([^/]+)/"), Access::SignedIn, deleteShare);
    router.post(api("/shares/([^/]+)/accept/"), Access::SignedIn, accept);
    router.post(api("/shares/([^/]+)/decline/"), Access::SignedIn, decline);
    router.get(api("/projects/([^/]+)/members/"), Access::SignedIn, listMembers);
    router.post(api("/projects/([^/]+)/members/"), Access::SignedIn, addMember);
    // At most 15 digits are accepted, which fits in 64 bits, so std::stoll in removeMember cannot
    // overflow.
    router.del(api("/projects/([^/]+)/members/([0-9]{1,15})/"), Access::SignedIn, removeMember);
}

} // namespace tavrik::testserver
