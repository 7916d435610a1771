"""Feedback conversations: reports, messages, status, attachments and the events long poll."""
import base64
import json
import re
import time
import urllib.parse

from . import multipart
from .api import ApiError, invalid_input, new_id, now_rfc3339

STATUS_LABELS = {"new": "未解决", "reviewing": "处理中", "resolved": "已解决"}
IMAGE_TYPES = ("image/png", "image/jpeg", "image/webp")
MAX_IMAGE = 2_097_152
MAX_IMAGES = 3
CURSOR = re.compile(r"[A-Za-z0-9%_.~-]{0,256}")
MAX_WAIT = 30


def not_found():
    return ApiError(404, "FEEDBACK_NOT_FOUND", "反馈不存在")


def public_item(item):
    return {key: item[key] for key in ("feedbackId", "title", "kind", "status", "statusLabel", "createdAt",
                                       "updatedAt", "repliedAt", "description", "attachments", "reply", "messages")}


class Feedback:
    def __init__(self, state):
        self.state = state

    def _bump(self, user_id):
        revisions = self.state.data["revisions"]
        revisions[user_id] = revisions.get(user_id, 0) + 1
        self.state.save()
        self.state.cond.notify_all()

    def _own(self, request, feedback_id):
        item = self.state.data["feedback"].get(feedback_id)
        if item is None or item["userId"] != request.user_id:
            raise not_found()
        return item

    def _store_images(self, parts):
        images = [p for p in parts if p["filename"] is not None]
        if len(images) > MAX_IMAGES:
            raise ApiError(400, "TOO_MANY_ATTACHMENTS", "最多附带 3 张图片")
        stored = []
        for image in images:
            if image["name"] != "attachment" or image["mime"] not in IMAGE_TYPES:
                raise ApiError(400, "UNSUPPORTED_ATTACHMENT", "仅支持 PNG、JPG 和 WebP 图片")
            if not 1 <= len(image["data"]) <= MAX_IMAGE:
                raise ApiError(400, "ATTACHMENT_TOO_LARGE", "单张附件不能超过 2 MB")
        for image in images:
            attachment_id = new_id()
            self.state.put_attachment(attachment_id, image["data"])
            stored.append({"id": attachment_id, "name": image["filename"], "mime": image["mime"]})
        return stored

    @staticmethod
    def _fields(parts, allowed):
        fields = {}
        for part in parts:
            if part["filename"] is None:
                if part["name"] not in allowed:
                    raise invalid_input(f"未知字段 {part['name']}")
                try:
                    fields[part["name"]] = part["data"].decode("utf-8")
                except UnicodeDecodeError:
                    raise invalid_input(f"字段 {part['name']} 不是 UTF-8 文本") from None
        return fields

    def list(self, request):
        items = [public_item(i) for i in self.state.data["feedback"].values() if i["userId"] == request.user_id]
        items.sort(key=lambda i: i["updatedAt"], reverse=True)
        return {"items": items}

    def create(self, request):
        key = request.headers.get("Idempotency-Key")
        known = self.state.data["feedbackKeys"].get(f"{request.user_id}:{key}") if key else None
        if known:
            return self._created(self.state.data["feedback"][known])
        parts = multipart.parse(request.headers.get("Content-Type"), request.body)
        try:
            metadata = json.loads(self._fields(parts, ("metadata",)).get("metadata", ""))
        except json.JSONDecodeError:
            raise invalid_input("metadata 不是有效的 JSON") from None
        if not isinstance(metadata, dict) or metadata.get("kind") not in ("problem", "suggestion") \
                or not isinstance(metadata.get("title"), str) or not metadata["title"].strip():
            raise invalid_input("metadata 缺少类型或标题")
        attachments = self._store_images(parts)
        now = now_rfc3339()
        feedback_id = "FB-" + new_id()[:20].upper()
        item = {"feedbackId": feedback_id, "userId": request.user_id, "title": metadata["title"],
                "kind": metadata["kind"], "status": "new", "statusLabel": STATUS_LABELS["new"],
                "createdAt": now, "updatedAt": now, "repliedAt": None,
                "description": str(metadata.get("description", "")),
                "attachments": attachments, "reply": "", "messages": [], "metadata": metadata}
        self.state.data["feedback"][feedback_id] = item
        if key:
            self.state.data["feedbackKeys"][f"{request.user_id}:{key}"] = feedback_id
        self._bump(request.user_id)
        return self._created(item)

    @staticmethod
    def _created(item):
        return {"feedbackId": item["feedbackId"], "status": item["status"], "createdAt": item["createdAt"]}

    def add_message(self, request, feedback_id):
        item = self._own(request, feedback_id)
        if feedback_id.startswith("NOTICE-"):
            raise ApiError(400, "NOTICE_READ_ONLY", "系统通知不能回复")
        key = request.headers.get("Idempotency-Key")
        scoped_key = f"{feedback_id}:{key}"
        if key and scoped_key in self.state.data["messageKeys"]:
            return {"messageId": self.state.data["messageKeys"][scoped_key]}
        if (request.headers.get("Content-Type") or "").startswith("multipart/form-data"):
            parts = multipart.parse(request.headers.get("Content-Type"), request.body)
            content = self._fields(parts, ("content",)).get("content", "")
            attachments = self._store_images(parts)
        else:
            content, attachments = request.text(request.json(), "content"), []
        if not content.strip() and not attachments:
            raise invalid_input("补充内容不能为空")
        message_id = self.append_message(item, "user", content, attachments)
        if key:
            self.state.data["messageKeys"][scoped_key] = message_id
        self._bump(request.user_id)
        return {"messageId": message_id}

    @staticmethod
    def append_message(item, role, content, attachments=()):
        now = now_rfc3339()
        message_id = new_id()
        item["messages"].append({"id": message_id, "role": role, "content": content, "createdAt": now,
                                 "attachments": list(attachments)})
        item["updatedAt"] = now
        if role == "admin":
            item["repliedAt"] = now
        return message_id

    def admin_reply(self, feedback_id, content):
        """The service's side answering a conversation (the control path's stand-in for staff)."""
        item = self.state.data["feedback"].get(feedback_id)
        if item is None:
            raise not_found()
        message_id = self.append_message(item, "admin", content)
        self._bump(item["userId"])
        return {"messageId": message_id}

    def set_status(self, request, feedback_id):
        item = self._own(request, feedback_id)
        status = request.json().get("status")
        if status not in STATUS_LABELS:
            raise invalid_input("status 应为 new、reviewing 或 resolved")
        item.update(status=status, statusLabel=STATUS_LABELS[status], updatedAt=now_rfc3339())
        self._bump(request.user_id)
        return {"feedbackId": feedback_id, "status": status, "statusLabel": item["statusLabel"]}

    def attachment(self, request, feedback_id, attachment_id):
        item = self._own(request, feedback_id)
        everything = item["attachments"] + [a for m in item["messages"] for a in m["attachments"]]
        found = next((a for a in everything if a["id"] == attachment_id), None)
        if found is None:
            raise ApiError(404, "ATTACHMENT_NOT_FOUND", "附件不存在")
        data = base64.b64encode(self.state.get_attachment(attachment_id)).decode()
        return {"id": attachment_id, "src": f"data:{found['mime']};base64,{data}"}

    def events(self, request):
        """Answers at once when the revision differs from `after`, else waits up to `wait` seconds."""
        after = request.query.get("after")
        if after is None or not CURSOR.fullmatch(after):
            raise invalid_input("after 游标不正确")
        wait = request.query.get("wait", "0")
        if not re.fullmatch(r"[0-9]{1,2}", wait) or (wait != "0" and not 1 <= int(wait) <= MAX_WAIT) \
                or ("wait" in request.query and wait == "0"):
            raise invalid_input("wait 应为 1–30 秒")
        cursor = urllib.parse.unquote(after)
        deadline = time.monotonic() + int(wait)
        while True:
            revision = str(self.state.data["revisions"].get(request.user_id, 0))
            left = deadline - time.monotonic()
            if revision != cursor or left <= 0:
                return {"revision": revision}
            self.state.cond.wait(left)
